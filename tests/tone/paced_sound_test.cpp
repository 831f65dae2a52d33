// The sound output on a device that plays in real time, as a card does: a PulseAudio server of
// the test's own with a null sink, reached through ALSA's pulse plugin. There the rendered clock
// runs ahead of what is heard by what the device holds, and a request's wait must follow what
// is heard. Skipped where PulseAudio is not installed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "tests/tone/alsa_config.h"
#include "tests/tone/started_engine.h"
#include "tests/tone/stop_path.h"
#include "tone/sound_output.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool answers(const fs::path& socket_path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  socket_path.string().copy(address.sun_path, sizeof address.sun_path - 1);
  const bool connected =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

// A PulseAudio server with one null sink that plays in real time, alone in a directory of its
// own; "default" goes to it.
class PacedDevice {
 public:
  PacedDevice() : dir_(fs::temp_directory_path() / ("tone-pulse-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
    const std::string socket = (dir_ / "native").string();
    server_ = ::fork();
    if (server_ == 0) {
      ::setenv("HOME", dir_.c_str(), 1);
      ::setenv("PULSE_RUNTIME_PATH", dir_.c_str(), 1);
      const std::string protocol = "module-native-protocol-unix auth-anonymous=1 socket=" + socket;
      // norewinds: an idle null sink would otherwise sit at a latency of seconds.
      ::execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
               "--use-pid-file=no", "--log-target=stderr", "--log-level=0", "-L",
               "module-null-sink sink_name=paced rate=48000 channels=1 format=s16le norewinds=1",
               "-L", protocol.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (int tries = 0; tries < 500 && server_ > 0 && !answers(dir_ / "native"); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    alsa_.emplace("  type pulse\n  server \"unix:" + socket + "\"\n");
  }
  ~PacedDevice() {
    if (server_ > 0) {
      ::kill(server_, SIGTERM);
      ::waitpid(server_, nullptr, 0);
    }
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  PacedDevice(const PacedDevice&) = delete;
  PacedDevice& operator=(const PacedDevice&) = delete;

  static bool installed() { return std::system("command -v pulseaudio >/dev/null 2>&1") == 0; }

 private:
  fs::path dir_;
  pid_t server_ = -1;
  std::optional<tone_test::AlsaConfig> alsa_;
};

class SoundOutputPaced : public ::testing::Test, protected tone_test::StartedEngine {};

// 600 fast periods, the program's tone.
constexpr auto kToneLength = std::chrono::microseconds(600LL * 2048 * 1'000'000 / 1193182);
// The most a wait may end before what it waits for is heard.
constexpr auto kEarliestWaitEnd = std::chrono::milliseconds(50);

// Answers typed ahead: the first two go in at once (the second waits in the queue), the third
// waits until the first tone is all but over. It goes in as soon as the clock renders the first
// tone's end (so the tones join without a gap), long before the device has played it, and
// returns to the program only when that join is heard. The first tone cannot be heard before it
// was asked for, so the join cannot be heard before the tone's length after that: however late
// this machine runs the program, the wait ends no earlier than that, less the allowance.
TEST_F(SoundOutputPaced, ARequestThatWaitedReturnsWhenTheJoinIsHeard) {
  if (!PacedDevice::installed()) GTEST_SKIP() << "PulseAudio is not installed";
  PacedDevice device;
  tone::SoundOutput output(hw, engine);
  ASSERT_TRUE(output.has_device()) << "ALSA's pulse plugin could not reach the server";
  const Clock::time_point asked = Clock::now();
  tone_test::request_tone(output, engine, 440, 18.2f);
  tone_test::request_tone(output, engine, 1000, 18.2f);
  tone_test::request_tone(output, engine, 440, 18.2f);
  const Clock::duration waited = Clock::now() - asked;
  EXPECT_GE(waited, kToneLength - kEarliestWaitEnd)
      << "the request went back to the program "
      << std::chrono::duration_cast<std::chrono::milliseconds>(kToneLength - waited).count()
      << " ms before the first tone was heard out";
  tone::tone_end(engine);
  output.cut();
  output.shutdown();
}

}  // namespace
