// Asking the terminal where its cursor is while the keys come from elsewhere (a pipe or a
// file): the question goes out through the screen output, the answer is read from the
// controlling terminal (/dev/tty).
#pragma once

#include <optional>
#include <utility>

namespace platform {

// {column, row}, both 1-based; nothing when there is no controlling terminal or it does not
// answer in time. The controlling terminal is in raw mode just for the answer, so that the
// answer is neither echoed nor held back for a whole line, and gets its settings back after.
std::optional<std::pair<int, int>> query_cursor_through_tty(int out_fd);

}  // namespace platform
