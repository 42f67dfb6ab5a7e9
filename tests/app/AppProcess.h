#pragma once
// Runs the nightscope executable as a child process, for tests of the whole program.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace nstest {

struct ProcessResult {
  int exitCode = -1;
  std::string output;  ///< stdout and stderr together
};

/// Runs `command` through the shell; exit code -1 when it did not exit normally.
inline ProcessResult runCommand(const std::string& command) {
  ProcessResult r;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return r;
  std::array<char, 4096> buf{};
  while (std::fgets(buf.data(), static_cast<int>(buf.size()), pipe)) r.output += buf.data();
  const int status = ::pclose(pipe);
  if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  return r;
}

inline std::string appExe() { return NS_APP_EXE; }

}  // namespace nstest
