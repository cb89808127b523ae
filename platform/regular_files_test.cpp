/*
 * Runs OpenRegularFile over a table of entries planted in a temporary directory. Each case plants
 * one entry, opens it, and checks which of descriptor, error and refused type comes back, and that
 * the file the links point to keeps its text. Entry and target are made anew each time, so no case
 * leans on the one before.
 */
#include "platform/regular_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

namespace qor::platform {
namespace {

namespace fs = std::filesystem;

// Every kind of entry a station's user may plant where a file belongs;
// none is opened blocking, none is followed, and only a regular file is
// handed back.
TEST(OpenRegularFile, HandsBackOnlyARegularFileAndSaysWhatElseIsThere) {
  const fs::path dir = fs::temp_directory_path() / ("qor-regular-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path entry = dir / "QdB1.MAS";
  const fs::path target = dir / "private";
  struct Case {
    const char* kind;
    std::function<void()> plant;
    int flags;
    // True skips the look before the open, so these cases reach the later checks: O_NOFOLLOW stops
    // the link, and fstat finds the FIFO after a non-blocking open.
    bool known_regular;
    std::optional<mode_t> refused;
    int error;
  } cases[] = {
      {"regular file", [&] { std::ofstream(entry) << "x"; }, O_RDWR, false, std::nullopt, 0},
      {"nothing", [] {}, O_RDONLY, false, std::nullopt, ENOENT},
      {"nothing, made", [] {}, O_RDWR | O_CREAT, false, std::nullopt, 0},
      {"symbolic link", [&] { fs::create_symlink(target, entry); }, O_RDWR, false, S_IFLNK, 0},
      {"link the caller took for a file", [&] { fs::create_symlink(target, entry); }, O_RDWR, true, S_IFLNK, 0},
      {"FIFO", [&] { ASSERT_EQ(mkfifo(entry.c_str(), 0600), 0); }, O_RDWR, false, S_IFIFO, 0},
      {"FIFO the caller took for a file", [&] { ASSERT_EQ(mkfifo(entry.c_str(), 0600), 0); }, O_RDONLY, true,
       S_IFIFO, 0},
      {"directory", [&] { fs::create_directory(entry); }, O_RDONLY, false, S_IFDIR, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::ofstream(target) << "mine";
    c.plant();
    const RegularOpen opened = OpenRegularFile(entry.string(), c.flags, 0600, c.known_regular);
    ASSERT_EQ(opened.refused.has_value(), c.refused.has_value());
    if (opened.refused) {
      // The refused mode may carry permission bits as well, so only its type is compared.
      EXPECT_EQ(*opened.refused & S_IFMT, *c.refused);
    }
    EXPECT_EQ(opened.error, c.error);
    const bool opens = !c.refused && c.error == 0;
    EXPECT_EQ(opened.fd >= 0, opens);
    if (opened.fd >= 0) {
      EXPECT_EQ(fcntl(opened.fd, F_GETFL) & O_NONBLOCK, 0) << "the open file blocks again";
      EXPECT_TRUE(S_ISREG(opened.info.st_mode));
      close(opened.fd);
    }
    std::ifstream kept(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "mine") << "a link's target is left alone";
    // Removes a link without its target, and does nothing when there is no entry.
    fs::remove_all(entry);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qor::platform
