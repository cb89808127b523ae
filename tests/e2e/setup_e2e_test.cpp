// qor-setup as a user runs it: a fresh installation, and the refusals
// that keep it from touching what is there.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>

#include "network/lock_names.h"
#include "records/stations.h"
#include "tests/e2e/station_lock.h"
#include "tests/e2e/tmux_session.h"

namespace qor::e2e {
namespace {

// Runs the setup program through the shell in scratch directories and checks its exit status, its
// messages and the bytes it leaves on disk. The tests share no state: those that need a shop or a
// directory make their own, run setup, then read the files back. Status 0 stands for done, 1 for a
// refusal or failure, 2 for a wrong call. Two tests hold a lock on the station file while setup
// runs, one expecting a refusal and the other a wait. Arguments reach the shell as given, so
// callers quote the paths in them.
CommandResult RunSetup(const std::string& arguments) {
  return RunCommand(ShellQuoted(BinDirectory() + "/qor-setup") + " " + arguments);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(SetupEndToEnd, RefusesAnExistingInstallationAndChangesNothing) {
  ScratchInstallation shop;
  // A content of the test's own, so that a rewrite of the file with fresh defaults would show.
  const std::string company = "\"7\",\"KEPT\"\r\n";
  WriteFile(shop.File("QdB1.MAS"), company);
  std::filesystem::remove(shop.File("Qd1.Mas"));  // one start-up file is enough to refuse

  CommandResult again = RunSetup(ShellQuoted(shop.path()));
  EXPECT_EQ(again.status, 1) << again.output;
  EXPECT_TRUE(Contains(again.output, "installation is there already")) << again.output;
  EXPECT_TRUE(Contains(again.output, shop.path())) << again.output;
  EXPECT_EQ(ReadFile(shop.File("QdB1.MAS")), company);
  EXPECT_FALSE(std::filesystem::exists(shop.File("Qd1.Mas")));
}

TEST(SetupEndToEnd, ADirectoryItMakesIsSharedWithTheGroup) {
  ScratchDirectory scratch;
  // The parent "new" does not exist either, so setup has to make more than one level.
  const std::string shop = scratch.path() + "/new/shop";
  CommandResult made = RunSetup(ShellQuoted(shop));
  ASSERT_EQ(made.status, 0) << made.output;
  using std::filesystem::perms;
  for (const std::string& folder : {shop, shop + "/HISTORY"}) {
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    const perms mode = std::filesystem::status(folder).permissions();
    EXPECT_NE(mode & perms::group_write, perms::none) << folder;
    // With set-group-ID on the directory, files made in it later take the directory's group, not
    // that of the user who makes them.
    EXPECT_NE(mode & perms::set_gid, perms::none) << folder;
  }
}

TEST(SetupEndToEnd, SaysSoWhenItCannotMakeTheDirectory) {
  ScratchDirectory scratch;
  // A path below a plain file cannot be made even by root, so this test needs no skip as the
  // read-only one does.
  WriteFile(scratch.path() + "/plain", "a file, not a directory");
  CommandResult below_file = RunSetup(ShellQuoted(scratch.path() + "/plain/shop"));
  EXPECT_EQ(below_file.status, 1) << below_file.output;
  EXPECT_TRUE(Contains(below_file.output, "cannot make the directory " + scratch.path() + "/plain/shop"))
      << below_file.output;
}

TEST(SetupEndToEnd, SaysSoWhenItCannotWriteInTheDirectory) {
  ScratchDirectory scratch;
  const std::string locked = scratch.path() + "/locked";
  std::filesystem::create_directories(locked);
  // Read and search permission stay, since the checks below have to look up a name in the
  // directory and list it.
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // Root writes in spite of the permission bits, so the probe finds out by trying whether this
  // user is held back at all.
  WriteFile(locked + "/probe", "x");
  if (std::filesystem::exists(locked + "/probe")) GTEST_SKIP() << "this user writes in a read-only directory";
  CommandResult read_only = RunSetup(ShellQuoted(locked));
  EXPECT_EQ(read_only.status, 1) << read_only.output;
  EXPECT_TRUE(Contains(read_only.output, "no installation made in " + locked)) << read_only.output;
  EXPECT_TRUE(std::filesystem::is_empty(locked));
}

TEST(SetupEndToEnd, MakesAsManyStationsAsAsked) {
  for (const char* demo : {"", "--demo "}) {
    ScratchDirectory scratch;
    const std::string shop = scratch.path() + "/shop";
    CommandResult made = RunSetup(std::string(demo) + "--stations 12 " + ShellQuoted(shop));
    ASSERT_EQ(made.status, 0) << made.output;
    const std::string stations = ReadFile(shop + "/Qd2.Mas");
    // One count record and 12 station records of 64 bytes each: 13 * 64 = 832.
    ASSERT_EQ(stations.size(), 13u * 64) << demo;
    // The count is a length byte, its digits, then a zero byte. The literal is split so that the
    // hex escape does not take in the digits, and the length 4 keeps the zero byte.
    EXPECT_EQ(stations.substr(0, 4), std::string("\x02" "12\x00", 4)) << demo;
    // Station n lies at n * 64, so this compares station 12, at byte 768, with station 1, at byte
    // 64.
    EXPECT_EQ(stations.substr(12 * 64, 64), stations.substr(64, 64)) << demo;
  }
}

TEST(SetupEndToEnd, StationsOfAnExistingInstallationChangeOnlyTheCount) {
  ScratchInstallation shop;
  const std::string company = ReadFile(shop.File("QdB1.MAS"));
  const std::string one_station = ReadFile(shop.File("Qd2.Mas"));
  ASSERT_EQ(one_station.size(), 2u * 64);
  CommandResult changed = RunSetup("--stations 3 " + ShellQuoted(shop.path()));
  ASSERT_EQ(changed.status, 0) << changed.output;
  EXPECT_TRUE(Contains(changed.output, "now has 3 stations")) << changed.output;
  const std::string stations = ReadFile(shop.File("Qd2.Mas"));
  ASSERT_EQ(stations.size(), 4u * 64);
  // The old and new counts both have one digit, so only the first two bytes may differ and the
  // other 62 must match.
  EXPECT_EQ(stations.substr(0, 64), std::string("\x01" "3", 2) + one_station.substr(2, 62))
      << "record 1: the count, and the passwords as they were";
  EXPECT_EQ(stations.substr(64, 64), one_station.substr(64)) << "station 1 byte for byte";
  EXPECT_EQ(stations.substr(128, 64), one_station.substr(64)) << "station 2: the default devices";
  EXPECT_EQ(stations.substr(192, 64), one_station.substr(64)) << "station 3: the default devices";
  EXPECT_EQ(ReadFile(shop.File("QdB1.MAS")), company);

  CommandResult lower = RunSetup("--stations 2 " + ShellQuoted(shop.path()));
  EXPECT_EQ(lower.status, 1) << lower.output;
  EXPECT_TRUE(Contains(lower.output, "never lowered")) << lower.output;
  EXPECT_EQ(ReadFile(shop.File("Qd2.Mas")), stations);
  // The file has 3 stations by now, so asking for 3 lowers nothing and the refusal must come from
  // the demo option.
  EXPECT_EQ(RunSetup("--demo --stations 3 " + ShellQuoted(shop.path())).status, 1) << "a demo needs a fresh directory";
}

TEST(SetupEndToEnd, StationsAreRefusedWhileAStationHoldsTheStationFile) {
  ScratchInstallation shop;
  const std::string stations = ReadFile(shop.File("Qd2.Mas"));
  StationLock station_devices(shop.path(), "Qd2.Mas", 1);
  CommandResult refused = RunSetup("--stations 2 " + ShellQuoted(shop.path()));
  EXPECT_EQ(refused.status, 1) << refused.output;
  EXPECT_TRUE(Contains(refused.output, "is unchanged: Qd2.Mas is locked by another station")) << refused.output;
  EXPECT_EQ(ReadFile(shop.File("Qd2.Mas")), stations);
}

// A station saving its passwords holds the save lock of record 1 of the
// station file (record number 0 in the lock's name) for a moment: the
// count waits for it, then keeps what the save wrote.
TEST(SetupEndToEnd, StationsWaitForAPasswordSaveThenKeepThePasswords) {
  ScratchInstallation shop;
  const std::string before = ReadFile(shop.File("Qd2.Mas"));
  // Held in an optional so that the test can let the lock go halfway, before its scope ends.
  std::optional<StationLock> password_save(std::in_place, shop.path(), "Qd2.Mas", kRecordOneSaveLock);
  StationCountRecord saved = DecodeStationCountRecord(before.substr(0, kStationRecordLength));
  saved.manager_password = "SECRET";  // the save's, written under its lock
  const std::string record_one = EncodeStationCountRecord(saved);
  // The file is written as a whole, so the station records are put back behind the new record 1.
  WriteFile(shop.File("Qd2.Mas"), record_one + before.substr(kStationRecordLength));
  // Setup runs on a thread of its own so that the test can see it still waiting after two seconds.
  // This future's destructor waits for the run to end.
  std::future<CommandResult> raising =
      std::async(std::launch::async, [&] { return RunSetup("--stations 2 " + ShellQuoted(shop.path())); });
  EXPECT_EQ(raising.wait_for(std::chrono::seconds(2)), std::future_status::timeout) << raising.get().output;
  EXPECT_EQ(ReadFile(shop.File("Qd2.Mas")).substr(0, kStationRecordLength), record_one)
      << "nothing written while the save holds it";

  // This has to come before get(), which would otherwise wait for a run that is itself waiting for
  // this lock.
  password_save.reset();
  const CommandResult raised = raising.get();
  ASSERT_EQ(raised.status, 0) << raised.output;
  EXPECT_TRUE(Contains(raised.output, "now has 2 stations")) << raised.output;
  const std::string stations = ReadFile(shop.File("Qd2.Mas"));
  ASSERT_EQ(stations.size(), 3u * kStationRecordLength);
  // Expected is the saved record with only its count changed. Had setup kept a copy read before
  // the save, the old password would come back and fail the comparison.
  StationCountRecord raised_count = saved;
  raised_count.stations = "2";
  EXPECT_EQ(stations.substr(0, kStationRecordLength), EncodeStationCountRecord(raised_count))
      << "record 1: the count, and the password the save wrote";
}

// A crafted directory name reaches the terminal escaped, on standard error
// and standard output alike.
TEST(SetupEndToEnd, ControlBytesOfANameAreEscaped) {
  ScratchDirectory scratch;
  const std::string at = scratch.path();
  WriteFile(at + "/plain", "a file, not a directory");
  std::filesystem::create_directories(at + "/\x1b[31mtaken");
  // One start-up file makes the directory count as an installation, which brings the refusal with
  // status 1.
  WriteFile(at + "/\x1b[31mtaken/Qd1.Mas", "kept");
  struct Case {
    std::string directory;
    int status;
    std::string shown;
  } cases[] = {
      {at + "/plain/\x1b[31mshop", 1, "cannot make the directory " + at + "/plain/\\x1b[31mshop"},
      {at + "/\x1b[31mtaken", 1, "no installation made in " + at + "/\\x1b[31mtaken"},
      {at + "/\x1b]0;new\x07", 0, "Installation made in " + at + "/\\x1b]0;new\\x07"},
  };
  // The cases cover a failure, a refusal and a success, since each prints the name in a different
  // message.
  for (const Case& c : cases) {
    CommandResult result = RunSetup(ShellQuoted(c.directory));
    EXPECT_EQ(result.status, c.status) << result.output;
    EXPECT_TRUE(Contains(result.output, c.shown)) << result.output;
    EXPECT_FALSE(Contains(result.output, "\x1b")) << "a raw ESC: " << result.output;
  }
}

TEST(SetupEndToEnd, WithoutADirectoryShowsHowToCallIt) {
  // In turn: no directory, an unknown option, two directories, the counts 0 and 21, a count that
  // is no number, a repeated option, and an option without its value.
  for (const char* arguments : {"", "--frobnicate shop", "one two", "--stations 0 shop", "--stations 21 shop",
                                "--stations x shop", "--stations 2 --stations 3 shop", "shop --stations"}) {
    CommandResult result = RunSetup(arguments);
    EXPECT_EQ(result.status, 2) << arguments;
    EXPECT_TRUE(Contains(result.output, "usage: qor-setup")) << arguments << ": " << result.output;
  }
}

}  // namespace
}  // namespace qor::e2e
