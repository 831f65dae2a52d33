// The process-wide record of how to put the terminal back, and the handlers that do it on
// every way out: normal end, exit(), std::terminate, every signal whose default action ends
// the process, the crash signals, and a stop (SIGTSTP) from which the program may come back.
// Used by TerminalSession and KeyInput; not part of the interface the programs use, except
// for the silence hook, the second terminal and the helper threads' signal mask.
//
// Signals that ask a program to end (HUP INT QUIT TERM USR1 USR2 ALRM VTALRM PROF XCPU XFSZ
// PIPE POLL PWR STKFLT and the real-time signals; one the program inherited as ignored stays
// ignored) only set a flag and write one byte to a self-pipe that readers poll; the program
// then ends in its own time and dies by that signal. Whatever it is blocked in, it gets half a
// second for that: then, as on a second ending signal, the handler restores the terminal itself
// and the process dies by the first signal.
//
// Crash signals (SEGV BUS FPE ILL ABRT SYS TRAP) run on an alternate signal stack, restore from
// bytes prepared in advance and are raised again with their default action, in whichever thread
// they arrive.
//
// SIGTSTP puts the terminal back exactly as the end does, then stops the process. When it is
// continued in the terminal's foreground process group it takes the terminal again (raw mode)
// and asks the program to draw its screen again (take_repaint, or KeyInput's
// InputEvent::Repaint); continued in the background it touches nothing until it is in the
// foreground. SIGTTIN and SIGTTOU keep their default stop.
//
// No step of a restore waits for long: the terminal's modes are set without waiting for output
// to drain, and the restore bytes go to a non-blocking descriptor within a short wait; what
// cannot go is dropped. A restore may run any number of times, each after a retake.
#pragma once

#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <string_view>

namespace platform::exit_guard {

// Starts guarding: `tty_fd` gets `saved` back (skipped when `saved` is null) and `raw` again
// when the program is continued in the foreground; `out_fd` (-1: none) gets the restore bytes.
// `out_fd` should be a non-blocking descriptor of the program's own (not one it shares with the
// shell); on a blocking one the bytes are written only when the descriptor is ready.
// Installs the handlers and gives the calling thread its alternate signal stack.
void arm(int tty_fd, const termios* saved, const termios* raw, int out_fd);
// Puts the terminal back now; later calls do nothing until the terminal is taken again.
void restore();
// Restores, and gives the signals their previous handlers back.
void disarm();

// Bytes written first on restore (at most kMaxExtraBytes), replacing any set before.
inline constexpr std::size_t kMaxExtraBytes = 256;
void set_extra_bytes(std::string_view bytes);

// A function run first on every way out and before every stop: a restore (normal or from a
// handler), a crash signal, SIGTSTP. It runs in signal handlers, in any thread, and possibly
// more than once, so it must be async-signal-safe (write bytes prepared in advance, outb to a
// port, store to a volatile sig_atomic_t or lock-free atomic); it must neither allocate nor
// lock. Meant for cutting a sound off. nullptr removes it. Not reset by arm() or disarm().
using SilenceHook = void (*)();
void set_silence_hook(SilenceHook hook);

// A second terminal put into a passing mode (a question asked through /dev/tty while the keys
// come from a pipe): `saved` goes back there with every restore until it is released.
void hold_second_terminal(int fd, const termios& saved);
void release_second_terminal();

// The signal that asked the program to end, or 0.
int pending_signal();
// Ends the process by `sig` with its default action (async-signal-safe), so a parent sees
// how the run ended.
[[noreturn]] void die_by_signal(int sig);
// True once after each change of the terminal's size.
bool take_resize();
// True once after the program took the terminal back after a stop: its screen must be drawn
// again from scratch (the size read afresh too: no SIGWINCH reaches a stopped process).
bool take_repaint();
// True while the program was continued in the background and has not yet taken the terminal
// back. retake_if_foreground() takes it as soon as the program is in the foreground (a reader
// calls it now and then while this holds; a continue in the foreground does it by itself).
bool retake_owed();
void retake_if_foreground();

// Gives the calling thread an alternate signal stack, so a crash from an overflowed stack can
// still restore the terminal. arm() does it for its own thread; a thread started later calls it
// first thing.
void give_thread_signal_stack();
// The signals a helper thread blocks so that they reach the program's own thread (the ending
// signals, SIGTSTP, SIGCONT, SIGWINCH). The crash signals are never in it: a crash is
// handled in the thread it happens in.
sigset_t helper_thread_signals();

// Read end of the self-pipe (-1 before the first arm): readable after a signal.
int wake_fd();
// Empties the self-pipe.
void drain_wake();

}  // namespace platform::exit_guard
