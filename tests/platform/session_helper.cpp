// A small program holding a terminal session, run under a pseudo-terminal by the session
// tests. It reports each event as one line on the terminal and ends as the test asks:
//   q: returns from main      x: calls exit(3)        t: throws, caught in main (status 4)
//   u: throws, never caught   c: asks for the cursor position
// The first argument picks a variant: "stubborn" ignores the first ending signal,
// "scroll-region" sets a scroll region and registers its reset.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/ansi.h"
#include "platform/key_input.h"
#include "platform/terminal.h"

namespace {

using platform::InputEvent;
using platform::KeyInput;
using platform::PcKey;
using platform::TerminalSession;

void say(TerminalSession& session, const std::string& line) { session.write(line + "\n"); }

int run(const std::string& variant) {
  TerminalSession session;
  std::fputs("plain stdout\n", stdout);
  std::fflush(stdout);
  if (variant == "scroll-region") {
    session.write(platform::ansi::set_scroll_region(1, 24));
    TerminalSession::set_restore_extra(platform::ansi::kResetScrollRegionKeepCursor);
  }
  const auto size = session.size();
  say(session, "ready " + std::to_string(size.columns) + "x" + std::to_string(size.rows));
  KeyInput input(session.input_fd(), KeyInput::Decode::Terminal);
  for (;;) {
    PcKey key;
    switch (input.read_key(&key)) {
      case InputEvent::Signal:
        say(session, "signal " + std::to_string(TerminalSession::pending_signal()));
        if (variant == "stubborn") {
          for (;;) pause();
        }
        return 0;
      case InputEvent::Resize: {
        const auto now = session.size();
        say(session, "resize " + std::to_string(now.columns) + "x" + std::to_string(now.rows));
        break;
      }
      case InputEvent::End:
        say(session, "end");
        return 0;
      case InputEvent::Repaint: {
        const auto now = session.size();
        say(session, "repaint " + std::to_string(now.columns) + "x" + std::to_string(now.rows));
        break;
      }
      case InputEvent::Timeout:
        break;
      case InputEvent::Key:
        say(session, "key " + std::to_string(key.ch) + " " + std::to_string(key.scan));
        if (key.ch == 'q') return 0;
        if (key.ch == 'x') std::exit(3);
        if (key.ch == 't') throw std::runtime_error("thrown through the session");
        if (key.ch == 'u') throw std::logic_error("never caught");
        if (key.ch == 'c') {
          const auto where = input.query_cursor_position(session.output_fd(), 5000);
          say(session, where ? "cursor " + std::to_string(where->first) + " " +
                                   std::to_string(where->second)
                             : std::string("cursor none"));
        }
        break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc > 1 ? argv[1] : "");
  } catch (const std::runtime_error&) {
    return 4;
  }
}
