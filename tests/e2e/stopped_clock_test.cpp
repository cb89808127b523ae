#include "tests/e2e/stopped_clock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/e2e/child_process.h"

namespace qor::e2e {
namespace {

std::filesystem::path Segment(long pid) { return "/dev/shm/faketime_shm_" + std::to_string(pid); }
std::filesystem::path Semaphore(long pid) { return "/dev/shm/sem.faketime_sem_" + std::to_string(pid); }

void Plant(const std::filesystem::path& path) { std::ofstream(path) << "stale"; }

std::string Environment(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What a killed program left under a pid that is free now, or that a
// process without libfaketime has now, would stop the next program with
// that pid from starting; a running program's own segment must stay.
TEST(StoppedClock, ClearsWhatDeadProgramsLeftAndKeepsWhatRunningOnesUse) {
  if (!std::filesystem::is_directory("/dev/shm")) GTEST_SKIP() << "no /dev/shm on this machine";
  const long free_pid = 4194304 + 17;  // above the kernel's largest pid
  const long without_clock = getpid();
  Plant(Segment(free_pid));
  Plant(Semaphore(free_pid));
  Plant(Segment(without_clock));

  ChildProcess sleeper({"env", "LD_PRELOAD=" QOR_FAKETIME_LIBRARY, "FAKETIME=2026-01-15 09:30:00", "sleep", "30"},
                       false);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!std::filesystem::exists(Segment(sleeper.pid())) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(std::filesystem::exists(Segment(sleeper.pid()))) << "libfaketime made no segment";

  // A program between exec and loading the library: only its environment
  // says that it preloads it.
  ChildProcess starting({"env", "LD_PRELOAD_NEXT=" QOR_FAKETIME_LIBRARY, "sleep", "30"}, false);
  const auto started = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (Environment(starting.pid()).find("LD_PRELOAD_NEXT") == std::string::npos &&
         std::chrono::steady_clock::now() < started)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  Plant(Segment(starting.pid()));

  ClearStaleClockSegments();

  EXPECT_TRUE(std::filesystem::exists(Segment(starting.pid())));
  std::filesystem::remove(Segment(starting.pid()));
  EXPECT_FALSE(std::filesystem::exists(Segment(free_pid)));
  EXPECT_FALSE(std::filesystem::exists(Semaphore(free_pid)));
  EXPECT_FALSE(std::filesystem::exists(Segment(without_clock)));
  EXPECT_TRUE(std::filesystem::exists(Segment(sleeper.pid())));
}

}  // namespace
}  // namespace qor::e2e
