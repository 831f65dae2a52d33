// The process-wide record of how to put the terminal back, and the handlers that do it on
// every way out: normal end, exit(), std::terminate, and the signals that end a program.
// Used by TerminalSession and KeyInput; not part of the interface the programs use.
//
// Signal handlers only set flags and write one byte to a self-pipe that readers poll, except
// on the second ending signal: then the handler restores the terminal itself (tcsetattr and
// write are async-signal-safe; the bytes are prepared in advance) and the signal is raised
// again with its default action.
#pragma once

#include <termios.h>

#include <string_view>

namespace platform::exit_guard {

// Starts guarding: `tty_fd` gets `saved` back (skipped when `saved` is null), `out_fd`
// (-1: none) gets the restore bytes. Installs the handlers.
void arm(int tty_fd, const termios* saved, int out_fd);
// Puts the terminal back now; later calls do nothing.
void restore();
// Restores, and gives the signals their previous handlers back.
void disarm();

// Bytes written first on restore (at most kMaxExtraBytes), replacing any set before.
inline constexpr std::size_t kMaxExtraBytes = 256;
void set_extra_bytes(std::string_view bytes);

int pending_signal();
// Ends the process by `sig` with its default action (async-signal-safe), so a parent sees
// how the run ended.
[[noreturn]] void die_by_signal(int sig);
bool take_resize();
// Read end of the self-pipe (-1 before the first arm): readable after a signal.
int wake_fd();
// Empties the self-pipe.
void drain_wake();

}  // namespace platform::exit_guard
