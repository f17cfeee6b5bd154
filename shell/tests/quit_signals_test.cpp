// The real viewer ended by a signal, as the desktop logging out (SIGTERM), a
// terminal closing (SIGHUP) or Ctrl+C (SIGINT) ends it: a process of its
// own on the offscreen platform, with a profile of its own.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "testing/temp_dir.h"

namespace {

// The viewer with `file`, in `home` (its profile and runtime folder there);
// `ignoringHangUp` starts it as nohup does.
pid_t StartQuipster(const CTempDir& home, const std::string& file, bool ignoringHangUp) {
  const std::string config = (home.Path() / "config").string();
  const std::string runtime = (home.Path() / "runtime").string();
  ::mkdir(runtime.c_str(), 0700);
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  if (ignoringHangUp) ::signal(SIGHUP, SIG_IGN);
  const int log = ::open((home.Path() / "output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(log, STDOUT_FILENO);
  ::dup2(log, STDERR_FILENO);
  ::execl(QUIPSTER_PROGRAM, "quipster", file.c_str(), static_cast<char*>(nullptr));
  ::_exit(127);
}

// The signals of a set in /proc/PID/status ("SigCgt", "SigIgn"), as its
// mask; nothing once the process is gone.
std::optional<unsigned long long> SignalMask(pid_t pid, const std::string& set) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(set + ":")) return std::stoull(line.substr(set.size() + 1), nullptr, 16);
  }
  return std::nullopt;
}

bool InMask(unsigned long long mask, int signal) { return (mask >> (signal - 1)) & 1; }

// Waits until the process catches SIGTERM and SIGINT, and SIGHUP unless
// `ignoringHangUp`: its handlers are in place.
bool WaitForHandlers(pid_t pid, bool ignoringHangUp = false) {
  for (int tries = 0; tries < 1000; ++tries) {
    const std::optional<unsigned long long> caught = SignalMask(pid, "SigCgt");
    if (caught && InMask(*caught, SIGTERM) && InMask(*caught, SIGINT) && (ignoringHangUp || InMask(*caught, SIGHUP))) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The process's wait status once it has ended, within 20 seconds; else it
// is killed, and nothing.
std::optional<int> WaitForEnd(pid_t pid) {
  for (int tries = 0; tries < 2000; ++tries) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return std::nullopt;
}

TEST(QuitSignals, EndTheRunAsExitDoesThenTheProgramByTheSignal) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    CTempDir home;
    const std::string file = home.Write("diary.txt", "text\n");
    const pid_t pid = StartQuipster(home, file, false);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForHandlers(pid)) << signal;
    ASSERT_EQ(::kill(pid, signal), 0);
    const std::optional<int> status = WaitForEnd(pid);
    ASSERT_TRUE(status) << "still running after signal " << signal;
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal) << signal << ": status " << *status;
    const std::string profile = CTempDir::Read(home.Path() / "config" / "Papaya" / "Quipster.conf");
    EXPECT_NE(profile.find("File1=" + file + "\n"), std::string::npos) << signal << ":\n" << profile;
    EXPECT_NE(profile.find("frequency=2\n"), std::string::npos) << signal << ":\n" << profile;
  }
}

TEST(QuitSignals, AHangUpIgnoredAtTheStartStaysIgnored) {
  CTempDir home;
  const pid_t pid = StartQuipster(home, home.Write("diary.txt", "text\n"), true);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitForHandlers(pid, true));
  const std::optional<unsigned long long> ignored = SignalMask(pid, "SigIgn");
  ::kill(pid, SIGTERM);
  ASSERT_TRUE(WaitForEnd(pid));
  ASSERT_TRUE(ignored);
  EXPECT_TRUE(InMask(*ignored, SIGHUP));
}

}  // namespace
