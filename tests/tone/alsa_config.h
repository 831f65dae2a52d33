// Routes ALSA's "default" playback device for this process: to a file, to a card that does not
// exist, to a PulseAudio socket. Used by the sound tests and the engine's benchmark.
#pragma once

#include <alsa/asoundlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace tone_test {

// ALSA reads its configuration from ALSA_CONFIG_PATH; the cached tree is dropped so that a
// configuration written earlier in this process is read again. In force until the next one.
class AlsaConfig {
 public:
  // `default_pcm`: the body of the "default" definition, e.g. "  type hw\n  card 31\n".
  explicit AlsaConfig(const std::string& default_pcm) {
    namespace fs = std::filesystem;
    dir_ = fs::temp_directory_path() /
           ("tone-sound-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    fs::create_directories(dir_);
    const fs::path conf = dir_ / "asound.conf";
    std::ofstream(conf) << "pcm.!default {\n" << default_pcm << "}\n";
    const std::string path = "/usr/share/alsa/alsa.conf:" + conf.string();
    ::setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
    // Debian's pulse hook would redefine "default" behind this file's back.
    ::unsetenv("PULSE_SERVER");
    snd_config_update_free_global();
  }
  ~AlsaConfig() {
    snd_config_update_free_global();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  AlsaConfig(const AlsaConfig&) = delete;
  AlsaConfig& operator=(const AlsaConfig&) = delete;
  const std::filesystem::path& dir() const { return dir_; }

 private:
  static inline int counter_ = 0;
  std::filesystem::path dir_;
};

// No such card: snd_pcm_open fails as on a machine without sound.
inline constexpr const char* kNoCard = "  type hw\n  card 31\n";

}  // namespace tone_test
