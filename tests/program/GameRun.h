#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace ht {

// What a run of the built program printed, and how it ended.
struct ProgramRun {
  int exitCode = -1;  // -1: it could not be started or did not exit by itself
  std::string out, err;
};

// Runs the hordetap binary with `args` (a shell word list). Its log on standard error is
// dropped, or with `keepLog` comes back in `err`.
inline ProgramRun RunProgram(const std::string& args, bool keepLog = false) {
  namespace fs = std::filesystem;
  static int runs = 0;
  const std::string errFile =
      keepLog ? (fs::temp_directory_path() /
                 ("ht_run_err_" + std::to_string(getpid()) + "_" + std::to_string(++runs)))
                    .string()
              : "/dev/null";
  const std::string command = std::string(HT_BINARY) + " " + args + " 2>" + errFile;
  ProgramRun r;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) r.out.append(buffer, n);
  const int status = pclose(pipe);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (keepLog) {
    std::ifstream err(errFile, std::ios::binary);
    r.err.assign(std::istreambuf_iterator<char>(err), {});
    fs::remove(errFile);
  }
  return r;
}

// The same, for its standard output alone.
inline std::string RunGame(const std::string& args) {
  return RunProgram(args).out;
}

}  // namespace ht
