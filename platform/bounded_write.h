// Writing to a terminal or pipe without ever being stuck in the write: the ways out of a program
// must not wait on a reader that has stopped reading (a paused terminal, a full pipe).
#pragma once

#include <cstddef>

namespace platform {

// Writes as much of the bytes as can go within `budget_ms` and drops the rest; true when all
// went. Async-signal-safe. On a non-blocking descriptor the wait is poll's; on a blocking one
// each write is made only once poll says the descriptor is ready, and a write that would still
// block (a terminal with less room than the bytes) can block, so a blocking descriptor is a
// fallback only.
bool write_within(int fd, const char* data, std::size_t size, int budget_ms);

// A second open file description of what `fd` refers to, in non-blocking mode, so the program
// can write without blocking and without switching the description it shares with its shell
// (O_NONBLOCK belongs to the description). Only for terminals, pipes and other character
// devices, where a second opening reaches the same stream; -1 for anything else (a regular file
// has its own offset per opening, and never blocks a writer for long anyway) and on failure.
int open_nonblocking_twin(int fd);

}  // namespace platform
