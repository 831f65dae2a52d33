// tagliner: tags one file with a SAUCE or SYRUP record at its very end.
//
//   tagliner <filename.ext>
//
// A run: open the file named, exactly as given, for update, read the record it ends with (or
// put in the defaults), hand over to the form, close.
// Standard output carries nothing but the failure message and the usage text; everything on
// the screen goes to the terminal, never into a redirected standard output.
#include <signal.h>

#include <cstdio>

#include "editor/art/screens.h"
#include "editor/console/console.h"
#include "editor/console/terminal_device.h"
#include "editor/form.h"
#include "editor/record_fields.h"
#include "editor/record_file.h"
#include "editor/visible_name.h"
#include "platform/standard_descriptors.h"
#include "platform/terminal.h"

namespace {

// The name is shown through visible_name: it comes from the command line and may hold bytes
// that a terminal would act on.
void report_not_found(const char* filename) {
  std::printf("ERROR:  %s not found.\n", editor::visible_name(filename).c_str());
  std::fputs("Usage:  TAGLINER <filename.ext>\n", stdout);
  std::fputs("        You must supply a filename with correct extention to use TagLiner.\n", stdout);
  std::fflush(stdout);
}

// The picture left on the terminal: the shell's prompt goes on at row 24, below it, in the
// terminal's ordinary colours and with its cursor shown.
void show_closing_screen(console::ConsoleState& con) {
  console::clrscr(con);
  console::puttext(con, 1, 1, console::kColumns, console::kRows, editor::art::closing_screen().data());
  console::gotoxy(con, 1, 24);
  console::textcolor(con, 7);
  console::textbackground(con, 0);
  console::_setcursortype(con, console::kNormalCursor);
}

}  // namespace

int main(int argc, char** argv) {
  // The console is only a model until the form starts: nothing reaches the terminal before
  // the file has been opened, so a failed open leaves the terminal untouched.
  platform::fill_closed_standard_descriptors();
  // A write past the file-size limit then fails as a write (EFBIG) and is rolled back like any
  // other refused write, instead of the signal ending the run with part of a record written
  // and the terminal left raw.
  ::signal(SIGXFSZ, SIG_IGN);
  console::ConsoleState con;

  // Only the first argument counts, byte for byte (on Linux blanks, backslashes and long names
  // are all part of a name); a missing one is an empty path.
  const char* filename = argc > 1 ? argv[1] : "";

  editor::RecordState state;
  if (!editor::load_record_file(state, filename)) {
    report_not_found(filename);
    return 1;
  }

  {
    // Keys from standard input, a terminal or a pipe alike; the screen on the controlling
    // terminal. The session puts the terminal back when it goes, whichever way the run ends.
    platform::TerminalSession session;
    console::TerminalDevice device(session);
    con.device = &device;
    editor::edit_sauce(con, state);

    editor::close_record_file(state);

    show_closing_screen(con);
    console::flush(con);
    con.device = nullptr;
  }
  // Ended by a signal: after the normal end (records kept, closing picture, terminal back), the
  // process dies by that signal, so the parent can tell a killed run from Esc.
  if (const int sig = platform::TerminalSession::pending_signal()) {
    platform::TerminalSession::die_by_signal(sig);
  }
  return 0;
}
