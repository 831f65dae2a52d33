#include "tests/support/interactive_shell.h"

namespace testsupport {
namespace {

PtyOptions shell_options(const std::string& cwd, PtyOptions options) {
  for (const char* entry : {"PS1=$ ", "HISTFILE=/dev/null", "PROMPT_COMMAND="}) {
    options.env.emplace_back(entry);
  }
  options.cwd = cwd;
  return options;
}

}  // namespace

InteractiveShell::InteractiveShell(const std::string& cwd, PtyOptions options)
    : term_({"/bin/bash", "--norc", "--noprofile", "-i"}, shell_options(cwd, std::move(options))),
      cwd_(cwd) {}

::testing::AssertionResult InteractiveShell::run(const std::string& line) {
  // The marker is typed split by quotes, so that only its output matches.
  const std::string marker = "done" + std::to_string(++commands_);
  term_.send(line + "; echo " + marker.substr(0, 2) + "''" + marker.substr(2) + "\r");
  if (term_.wait_for_text(marker)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no " << marker << " after \"" << line << "\"\n"
                                       << term_.screen_text();
}

std::string InteractiveShell::stty() {
  const std::string name = cwd_ + "/stty" + std::to_string(commands_ + 1);
  if (!run("stty -g > " + name)) return "?";
  return read_file(name);
}

pid_t InteractiveShell::start(const std::string& program, const std::string& argument) {
  const std::string pid_file = cwd_ + "/job" + std::to_string(++commands_) + ".pid";
  std::string line = "sh -c 'echo $$ > " + pid_file + "; exec \"$0\" \"$@\"' " + program;
  if (!argument.empty()) line += " " + argument;
  term_.send(line + "\r");
  for (int waited = 0; waited < 5000; waited += 20) {
    term_.pump(20, 10);
    const std::string text = read_file(pid_file);
    if (!text.empty() && text.back() == '\n') return std::stoi(text);
  }
  return -1;
}

::testing::AssertionResult InteractiveShell::clear() {
  term_.send("clear\r");
  // Cleared once the shell's next prompt is all there is, at the top: until then the screen
  // still shows what was there before, which a test must not take for what comes next.
  const auto cleared = [&] {
    const std::string text = term_.screen_text();  // rows without their trailing blanks
    return text.rfind("$\n", 0) == 0 && text.find_first_not_of('\n', 1) == std::string::npos &&
           term_.cursor() == std::pair{2, 0};
  };
  if (term_.wait_until(cleared)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the screen was not cleared\n" << term_.screen_text();
}

bool wait_stopped(PtyTerminal& term, pid_t pid) {
  return term.wait_until([&] { return process_stopped(pid); }, 5000);
}

}  // namespace testsupport
