// Where the tone program's text goes: print_text, print_line and new_line, on a terminal's text
// window (ScreenWindow, screen_window.h) or on a byte stream (TextStream, text_stream.h).
//
// Every call only decides and appends bytes; the bytes leave through the sink, once per call, so
// a test can read them (or feed them to a terminal emulator) without a terminal.
#pragma once

#include <string>
#include <string_view>

#include "tone/byte_sink.h"

namespace tone {

class TextOutput {
 public:
  explicit TextOutput(ByteSink& sink, int columns) : sink_(&sink), columns_(columns) {}
  virtual ~TextOutput() = default;
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  // Text in code page 437; a carriage return or line feed in it is a line end.
  void print_text(std::string_view cp437);
  // Characters in code page 437, each shown as its glyph, those of the control range too (a
  // typed answer may hold a note, code 13, which is no line end there).
  void print_glyphs(std::string_view cp437);
  void new_line();
  // A line of text and its line end. Text that does not fit the rest of the row starts on a
  // new one, unless the cursor is at the row's start.
  void print_line(std::string_view cp437);
  // Sends bytes as they are (a bell, a report) without touching the output's state.
  void send_raw(std::string_view bytes);

  // Before writing around the output (a report written straight at the cursor): makes sure the
  // cursor stands at a cell.
  virtual void settle_cursor() { flush(); }
  // Gives the terminal back (a window); nothing on a stream.
  virtual void finish() {}

  // The reader of the output's bytes has gone.
  bool closed() const { return sink_->closed(); }
  int column() const { return column_; }  // 1-based; columns + 1 after a row's last cell
  int columns() const { return columns_; }

 protected:
  virtual void put_byte(std::uint8_t byte) = 0;
  virtual void line_end() = 0;
  // Brings the terminal's cursor to the output's cursor, where there is one.
  virtual void sync_cursor() {}
  void text(std::string_view cp437);
  void flush();

  ByteSink* sink_;
  int columns_;
  int column_ = 1;
  std::string pending_;  // bytes of the call in progress
};

}  // namespace tone
