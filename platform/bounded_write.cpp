/*
 * Writes bytes to a terminal or pipe under a deadline on the monotonic clock, and opens a second
 * non-blocking description of such a descriptor to write through. write_within alternates poll and
 * write, each partial write advancing the data, until all bytes have gone, the deadline passes or
 * the descriptor fails.
 */
#include "platform/bounded_write.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {
namespace {

long long now_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

bool write_within(int fd, const char* data, std::size_t size, int budget_ms) {
  // With no descriptor, the call succeeds only when there was nothing to write.
  if (fd < 0) return size == 0;
  const long long deadline = now_ms() + budget_ms;
  const int flags = fcntl(fd, F_GETFL);
  const bool blocking = flags >= 0 && (flags & O_NONBLOCK) == 0;
  // A blocking descriptor polls before every write; a non-blocking one writes at once and polls
  // only after EAGAIN.
  bool wait_first = blocking;
  while (size > 0) {
    if (wait_first) {
      const long long left = deadline - now_ms();
      pollfd ready{fd, POLLOUT, 0};
      // Once the deadline has passed, a zero timeout checks readiness just once.
      const int n = ::poll(&ready, 1, left > 0 ? static_cast<int>(left) : 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || (ready.revents & POLLOUT) == 0) return false;
    }
    const ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (deadline - now_ms() <= 0) return false;
      wait_first = true;
      continue;
    }
    return false;  // a hung-up or broken terminal: nothing more can be done
  }
  return true;
}

int open_nonblocking_twin(int fd) {
  struct stat what {};
  if (fd < 0 || fstat(fd, &what) != 0) return -1;
  if (!S_ISCHR(what.st_mode) && !S_ISFIFO(what.st_mode)) return -1;
  char path[48];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  return ::open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

}  // namespace platform
