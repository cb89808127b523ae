// QUTIL as the menu program starts it: the hand-over picks the job, the
// passwords are typed hidden and stored upper case, the levels land in
// their bytes, and the program hands back to QMENU.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "base/record.h"
#include "tests/e2e/station_lock.h"
#include "tests/e2e/tmux_session.h"

namespace qor::e2e {
namespace {

class UtilitiesEndToEnd : public ::testing::Test {
 protected:
  UtilitiesEndToEnd() { shop_.FakeProgram("QMENU"); }
  TmuxSession StartWith(int menu, int option) {
    shop_.WriteHandOver(1, menu, option);
    return shop_.Start("QUTIL");
  }
  ScratchInstallation shop_;
};

TEST_F(UtilitiesEndToEnd, PasswordsAreTypedHiddenAndStoredUpperCase) {
  // The first text of the record is kept from before the run, because the comparison at the end
  // expects it unchanged in front of the new passwords.
  const std::string stations = RecordReader(ReadFile(shop_.File("Qd2.Mas")).substr(0, 64), "Qd2.Mas", 1).Text();
  TmuxSession session = StartWith(6, 3);
  ASSERT_TRUE(session.WaitFor("Set Password Levels")) << session.ScreenText();
  session.Type("1");
  ASSERT_TRUE(session.WaitFor("Edit Passwords, then press <Esc>")) << session.ScreenText();
  session.Type("secret");
  session.Key("Enter");
  session.Key("Down");
  session.Type("  boss");
  session.Key("Enter");
  // Six characters were typed, but the two leading blanks do not count: "  boss" shows as four
  // asterisks.
  ASSERT_TRUE(session.WaitFor("Comptroller Password: ****")) << session.ScreenText();
  EXPECT_TRUE(session.WaitFor("Manager Password: ******")) << session.ScreenText();
  // Taken after both masks have appeared, so the two searches below look at a screen on which the
  // passwords have been entered.
  const std::string screen = session.ScreenText();
  EXPECT_EQ(screen.find("secret"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("boss"), std::string::npos) << screen;
  session.Key("Escape");
  ASSERT_TRUE(session.WaitFor("Select Option")) << session.ScreenText();
  session.Key("Escape");
  EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
  EXPECT_EQ(shop_.Started(), std::vector<std::string>{"QMENU in " + shop_.path()});
  // The whole 64-byte record is compared, so a stray change elsewhere in it fails too.
  EXPECT_EQ(ReadFile(shop_.File("Qd2.Mas")).substr(0, 64),
            RecordWriter("Qd2.Mas", 1, 64).Text(stations).Text("SECRET").Text("BOSS").Bytes());
}

// The levels typed for menu 5 land in their bytes; when another station
// holds the file's lock, the save waits, says so on the message bar, and
// writes the levels once the lock is let go.
TEST_F(UtilitiesEndToEnd, LevelsOfMenuFiveLandInTheirBytes) {
  const std::string before = ReadFile(shop_.File("Qd4.Mas"));
  std::string levels(128, '\0');
  levels[80] = 1;
  levels[82] = 2;
  levels[84] = 3;
  for (bool held_elsewhere : {false, true}) {
    SCOPED_TRACE(held_elsewhere ? "held by another station" : "free");
    WriteFile(shop_.File("Qd4.Mas"), before);
    std::optional<StationLock> held;
    if (held_elsewhere) {
      ASSERT_NO_THROW(held.emplace(shop_.path(), "Qd4.Mas", 1));
    }
    TmuxSession session = StartWith(6, 3);
    ASSERT_TRUE(session.WaitFor("Set Password Levels")) << session.ScreenText();
    session.Type("2");
    ASSERT_TRUE(session.WaitFor("Select Menu # (1-6)")) << session.ScreenText();
    session.Type("5");
    ASSERT_TRUE(session.WaitFor("New Password Level Number")) << session.ScreenText();
    session.Type("1230");
    ASSERT_TRUE(session.WaitFor("EOY:0")) << session.ScreenText();
    ASSERT_TRUE(session.WaitFor("TClk:1")) << session.ScreenText();
    session.Key("Escape");
    if (held_elsewhere) {
      ASSERT_TRUE(session.WaitFor("Waiting for record 1 of Qd4.Mas, held by another station"))
          << session.ScreenText();
      EXPECT_EQ(ReadFile(shop_.File("Qd4.Mas")), before);
      held.reset();
    }
    ASSERT_TRUE(session.WaitFor("Select Option")) << session.ScreenText();
    session.Key("Escape");
    EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
    EXPECT_EQ(ReadFile(shop_.File("Qd4.Mas")), levels);
  }
}

TEST_F(UtilitiesEndToEnd, UnknownPairsHandBackToTheMenu) {
  // No key is typed here: with such a pair the program has to end by itself. All rounds share one
  // installation, so the log grows to three lines.
  for (const auto& [menu, option] : {std::pair{6, 4}, std::pair{5, 1}, std::pair{0, 0}}) {
    SCOPED_TRACE(std::to_string(menu) + "," + std::to_string(option));
    TmuxSession session = StartWith(menu, option);
    EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
  }
  EXPECT_EQ(shop_.Started(), std::vector<std::string>(3, "QMENU in " + shop_.path()));
}

// The operator option opens the editor at once; a short operator file
// loads and is saved as 40 lines, and the program hands back to QMENU.
TEST_F(UtilitiesEndToEnd, TheOperatorOptionSavesAShortFileAsFortyLines) {
  WriteFile(shop_.File("QdO1.Trn"), "\"ABC John Smith      \",12\r\n\"DE  Mary Jones      \",7\r\n");
  TmuxSession session = StartWith(6, 2);
  ASSERT_TRUE(session.WaitFor("Edit Operators, then press <Esc>")) << session.ScreenText();
  EXPECT_TRUE(session.WaitFor("John Smith")) << session.ScreenText();
  session.Key("Escape");
  EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
  EXPECT_EQ(shop_.Started(), std::vector<std::string>{"QMENU in " + shop_.path()});
  const std::string saved = ReadFile(shop_.File("QdO1.Trn"));
  int lines = 0;
  // Counts the line ends, stepping over both characters of each: "a\r\nb\r\n" gives 2.
  for (std::size_t at = saved.find("\r\n"); at != std::string::npos; at = saved.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 40) << saved;
  // rfind from position 0 can match only at the very start, so the two operators must stand first
  // and unchanged.
  EXPECT_EQ(saved.rfind("\"ABC John Smith      \",12\r\n\"DE  Mary Jones      \",7\r\n", 0), 0u) << saved;
}

// The device code on COM2 of station 2.
std::string ComTwoOfStationTwo(const ScratchInstallation& shop) {
  RecordReader station_two(ReadFile(shop.File("Qd2.Mas")).substr(2 * 64, 64), "Qd2.Mas", 3);
  station_two.Text();  // the printer
  station_two.Text();  // COM1
  return station_two.Text();
}

// Two stations of the demo shop: station 2 goes into its station devices
// job (which holds record 1 of Qd2.Mas until it leaves), station 3 starts
// QUTIL with the given option of the utilities menu and does
// `at_station_three` meanwhile; then station 2 puts the wand on COM2 of
// station 2 and leaves.
void WhileStationTwoAssignsDevices(ScratchInstallation& shop, int option,
                                   const std::function<void(TmuxSession& third)>& at_station_three) {
  shop.FakeProgram("QMENU");
  shop.WriteHandOver(2, 6, 1);
  shop.WriteHandOver(3, 6, option);
  TmuxSession second = shop.Start("QUTIL", {{"QOR_STATION", "2"}});
  ASSERT_TRUE(second.WaitFor("Select Option")) << second.ScreenText();
  second.Type("1");
  ASSERT_TRUE(second.WaitFor("Select Station To Assign")) << second.ScreenText();
  {
    TmuxSession third = shop.Start("QUTIL", {{"QOR_STATION", "3"}});
    at_station_three(third);
  }
  second.Type("B");
  ASSERT_TRUE(second.WaitFor("Select Station Port")) << second.ScreenText();
  second.Type("3");
  ASSERT_TRUE(second.WaitFor("Select From Serial Devices")) << second.ScreenText();
  second.Type("C");
  ASSERT_TRUE(second.WaitFor("Select Station Port")) << second.ScreenText();
  second.Key("Escape");
  ASSERT_TRUE(second.WaitFor("Select Station To Assign")) << second.ScreenText();
  second.Key("Escape");
  ASSERT_TRUE(second.WaitFor("Select Option")) << second.ScreenText();
  second.Key("Escape");
  EXPECT_EQ(second.WaitForExit(), 0) << second.ScreenText();
  EXPECT_EQ(ComTwoOfStationTwo(shop), "21") << "the wand on COM2";
}

// While station 2 assigns devices, station 3 meets the peripheral file
// locked.
TEST(UtilitiesStations, TheSecondStationMeetsThePeripheralFileLockedAndTheWandLandsOnCom2) {
  ScratchInstallation shop(true);
  WhileStationTwoAssignsDevices(shop, 1, [](TmuxSession& third) {
    ASSERT_TRUE(third.WaitFor("Select Option")) << third.ScreenText();
    third.Type("1");
    ASSERT_TRUE(third.WaitFor("* Peripheral File Locked *")) << third.ScreenText();
    third.Key("Escape");
    ASSERT_TRUE(third.WaitFor("Select Option")) << third.ScreenText();
    third.Key("Escape");
    EXPECT_EQ(third.WaitForExit(), 0) << third.ScreenText();
  });
}

// While station 2 assigns devices, station 3 sets a password: the save is
// made at once, and each keeps the other's change.
TEST(UtilitiesStations, APasswordSaveGoesOnBesideADeviceJobAndBothChangesStay) {
  ScratchInstallation shop(true);
  std::string stations;
  WhileStationTwoAssignsDevices(shop, 3, [&](TmuxSession& third) {
    ASSERT_TRUE(third.WaitFor("Set Password Levels")) << third.ScreenText();
    third.Type("1");
    ASSERT_TRUE(third.WaitFor("Edit Passwords, then press <Esc>")) << third.ScreenText();
    third.Type("chief");
    third.Key("Enter");
    third.Key("Escape");
    ASSERT_TRUE(third.WaitFor("Select Option")) << third.ScreenText();
    RecordReader count(ReadFile(shop.File("Qd2.Mas")).substr(0, 64), "Qd2.Mas", 1);
    stations = count.Text();
    EXPECT_EQ(count.Text(), "CHIEF") << "saved while the device job runs";
    third.Key("Escape");
    EXPECT_EQ(third.WaitForExit(), 0) << third.ScreenText();
  });
  RecordReader after(ReadFile(shop.File("Qd2.Mas")).substr(0, 64), "Qd2.Mas", 1);
  EXPECT_EQ(after.Text(), stations);
  EXPECT_EQ(after.Text(), "CHIEF");
}

}  // namespace
}  // namespace qor::e2e
