/*
 * Checks the utilities jobs from the outside, with a scripted keyboard as input and the shown
 * screen as the result. A script that runs out makes the next key read throw
 * KeyboardScriptExhausted, which stops a job halfway with its screen still up to compare. A script
 * with enough Esc keys lets the job return instead. The fixture supplies the station and the
 * record that the password form reads.
 */
#include <gtest/gtest.h>

#include "context/fake_station.h"
#include "forms/test_support.h"
#include "programs/utilities/utilities.h"
#include "records/stations.h"
#include "screen/screen.h"

namespace qor {
namespace {

using test::Golden;

class UtilitiesMenus : public test::ScreenTest {
 protected:
  UtilitiesMenus() {
    test::StartStation(station);
    PeripheralFile(station.files, platform::Access::kReadWrite).WriteCount({"1", "", ""});
  }
};

constexpr const char* kTitleRow =
    " Utilities                        ACME CLEANERS                        01/15/26";

TEST_F(UtilitiesMenus, PasswordsMenu) {
  station.keyboard.Type("");
  EXPECT_THROW(UtilitiesJob(ctx, 3), platform::KeyboardScriptExhausted);
  EXPECT_EQ(Shown(1, 25), Golden({
                              kTitleRow,
                              "╔═════════════════════════╗",
                              "║Passwords                ║",
                              "╠═════════════════════════╣",
                              "║1  Set Passwords         ║",
                              "║                         ║",
                              "║2  Set Password Levels   ║",
                              "╚═════════════════════════╝",
                              "", "", "", "", "", "", "", "", "", "", "", "", "",
                              "                                     <Esc>",
                              "",
                              "",
                              "Select Option                                                  Stn: 1   9:30 AM_",
                          }));
}

TEST_F(UtilitiesMenus, StationDevicesMenu) {
  station.keyboard.Type("");
  EXPECT_THROW(UtilitiesJob(ctx, 1), platform::KeyboardScriptExhausted);
  EXPECT_EQ(Shown(2, 8), Golden({
                              "╔══════════════════════════╗",
                              "║Station Devices           ║",
                              "╠══════════════════════════╣",
                              "║1  Assign Station Devices ║",
                              "║                          ║",
                              "║2  Test this Station      ║",
                              "╚══════════════════════════╝",
                          }));
}

// Each option's job runs its entries and ends with Esc on its menu; the
// operator editor is the job itself, with no menu.
TEST_F(UtilitiesMenus, EachOptionEndsWhereItsJobEnds) {
  // The Esc counts tell a menu from a job: in {1, "1{ESC}{ESC}"} the first Esc leaves the entry
  // and the second the menu, while option 2 returns after a single one.
  const struct {
    int option;
    const char* keys;
  } cases[] = {
      {1, "{ESC}"}, {1, "1{ESC}{ESC}"}, {1, "2{ESC}{ESC}"}, {1, "1{ESC}2{ESC}{ESC}"},
      {2, "{ESC}"},
      {3, "{ESC}"}, {3, "1{ESC}{ESC}"}, {3, "2{ESC}{ESC}"}, {3, "1{ESC}2{ESC}{ESC}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.option) + " " + c.keys);
    // The cases share one station, so a key left over from one would feed the next; the Empty
    // check below catches that in the case that caused it.
    station.keyboard.Type(c.keys);
    EXPECT_NO_THROW(UtilitiesJob(ctx, c.option));
    EXPECT_TRUE(station.keyboard.Empty()) << station.keyboard.Remaining() << " keys left";
    EXPECT_EQ(Shown(1, 1), Golden({kTitleRow}));
  }
}

TEST_F(UtilitiesMenus, AnEntryThatFailsIsShownAndTheMenuComesBack) {
  station.files.Bytes("C:Qd2.Mas")[0] = 90;  // a text running past the record
  // The 1 starts Set Passwords, whose read of the station file fails, and Esc answers the notice.
  // The script is then empty, so the throw comes from the menu's own next read, and the prompt on
  // row 25 shows that the menu is back.
  station.keyboard.Type("1{ESC}");
  EXPECT_THROW(UtilitiesJob(ctx, 3), platform::KeyboardScriptExhausted);
  EXPECT_EQ(Shown(25, 25), Golden({"Select Option                                                  Stn: 1   9:30 AM_"}));
}

}  // namespace
}  // namespace qor
