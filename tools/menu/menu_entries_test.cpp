/*
 * Checks the menu table, the password rules and the two record layouts against values written out
 * by hand. The file tests run on a FakeStation: they put raw bytes in its files and read them
 * through the menu's functions, or write through those functions and compare the bytes. The rest
 * are tables of cases that need no station.
 */
#include "tools/menu/menu_entries.h"

#include <gtest/gtest.h>

#include <map>

#include "context/fake_station.h"
#include "frame/startup.h"

namespace qor {
namespace {

TEST(Menus, SixMenusWithTheirEntriesAndTheProgramsOfThisInstallation) {
  const std::vector<std::vector<std::string>> labels = {
      {"Dtrn", "Rtrn", "EOD"},
      {"Cust", "Price", "RCntl", "Messg", "SlsTax", "DptSls"},
      {"CustS", "CustI", "OvrDu", "Loctn", "Aging", "PhyIn"},
      {"Post", "Bill", "ACntl", "CredL", "Terms"},
      {"TClk", "EOW", "EOM", "EOY"},
      {"StDev", "Oper", "Pass", "CInf", "Recv", "Inst"},
  };
  // Keyed by menu and entry, both counted from 1. An entry absent here must have no program, so a
  // program placed at a new entry fails the test until it is added.
  const std::map<std::pair<int, int>, std::string> programs = {
      {{2, 2}, "QPRICE"}, {{5, 3}, "QMONTH"}, {{6, 1}, "QUTIL"},   {{6, 2}, "QUTIL"},
      {{6, 3}, "QUTIL"},  {{6, 4}, "QCOMPANY"}, {{6, 6}, "QFILES"},
  };
  const char* headings[] = {"Daily", "File", "Report", "A/R", "Period", "Utilities"};
  for (int m = 1; m <= kMenus; ++m) {
    const Menu& menu = Menus()[m - 1];
    EXPECT_STREQ(menu.heading, headings[m - 1]);
    // Stops the test on a wrong count, since the loop below would otherwise index past the end of
    // the expected labels.
    ASSERT_EQ(menu.entries.size(), labels[m - 1].size()) << menu.heading;
    for (int e = 1; e <= static_cast<int>(menu.entries.size()); ++e) {
      const MenuEntry& entry = menu.entries[e - 1];
      EXPECT_EQ(entry.label, labels[m - 1][e - 1]);
      auto it = programs.find({m, e});
      EXPECT_EQ(entry.program ? entry.program : "", it == programs.end() ? "" : it->second) << entry.label;
      // Job and program go together: an entry has both or neither.
      EXPECT_EQ(std::string(entry.job).empty(), entry.program == nullptr) << entry.label;
    }
  }
}

TEST(PasswordLevels, EachEntryHasItsTwoBytesAndAMissingFileIsAllZero) {
  FakeStation station;
  EXPECT_EQ(ReadPasswordLevels(station.context).level, PasswordLevels{}.level) << "no Qd4.Mas";

  // Each menu has room for ten levels of two bytes, low byte first, so the offset is ((menu - 1) *
  // 10 + entry - 1) * 2. Menu 5 entry 3 gives (40 + 2) * 2 = 84. The level 258 is stored as 2, 1
  // and shows that the high byte counts; -1 shows that the sign survives.
  struct Case {
    int menu, entry;
    std::size_t byte;
    int level;
  } cases[] = {{1, 1, 0, 1}, {2, 6, 30, 3}, {5, 3, 84, 2}, {6, 10, 118, -1}, {6, 4, 106, 258}};
  std::string record(128, '\0');
  for (const Case& c : cases) {
    record[c.byte] = static_cast<char>(c.level & 0xFF);
    record[c.byte + 1] = static_cast<char>((c.level >> 8) & 0xFF);
  }
  station.files.ReplaceText("Qd4.Mas", record);
  PasswordLevels levels = ReadPasswordLevels(station.context);
  PasswordLevels expected;
  // Levels not among the cases stay 0 in the expected value, so a level read from the wrong place
  // fails too.
  for (const Case& c : cases) expected.level[c.menu - 1][c.entry - 1] = c.level;
  EXPECT_EQ(levels.level, expected.level);
}

TEST(PasswordsFor, LevelsAskForTheirPasswordsWhenTheyAreSet) {
  // A password that is empty or only blanks is not asked for, even at level 3. Levels 4 and -1 lie
  // just outside the range on either side and ask for both.
  struct Case {
    int level;
    const char* manager;
    const char* comptroller;
    PasswordsAsked asked;
  } cases[] = {
      {0, "MGR", "COMP", {false, false}}, {1, "MGR", "COMP", {true, false}}, {2, "MGR", "COMP", {false, true}},
      {3, "MGR", "COMP", {true, true}},   {3, "", "COMP", {false, true}},    {1, "", "COMP", {false, false}},
      {3, "MGR", " ", {true, false}},     {4, "MGR", "COMP", {true, true}},  {-1, "MGR", "COMP", {true, true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PasswordsFor(c.level, c.manager, c.comptroller), c.asked)
        << "level " << c.level << " manager \"" << c.manager << "\" comptroller \"" << c.comptroller << "\"";
  }
}

TEST(PasswordMatches, TypedInEitherCaseWithoutOuterBlanks) {
  // "SECRE" and "SECRET1" show that a shared beginning is not enough, and "SEC RET" that an inner
  // blank counts.
  struct Case {
    const char* typed;
    const char* stored;
    bool matches;
  } cases[] = {{"SECRET", "SECRET", true}, {"secret", "SECRET", true}, {" Secret  ", "SECRET", true},
               {"SECRE", "SECRET", false}, {"SECRET1", "SECRET", false}, {"", "SECRET", false},
               {"SEC RET", "SECRET", false}};
  for (const Case& c : cases) EXPECT_EQ(PasswordMatches(c.typed, c.stored), c.matches) << c.typed;
}

TEST(HandOver, RecordOfMenuAndOptionForThisStationReadsBackInTheProgram) {
  struct Case {
    int station;
    const char* file;
    int menu, option;
    const char* bytes;
  } cases[] = {{1, "TCALL.1", 6, 2, "\x06\x00\x02\x00"}, {12, "TCALL.12", 5, 3, "\x05\x00\x03\x00"}};
  for (const Case& c : cases) {
    // A new station for each case, so that no file of the case before is there.
    FakeStation station;
    station.context.system.station = StationNumber{c.station};
    EXPECT_EQ(HandOverFileName(station.context), c.file);
    WriteHandOver(station.context, c.menu, c.option);
    // The length is given because the bytes hold zeros: without it the string would end after the
    // first byte.
    std::string expected(c.bytes, 4);
    // The two integers fill 4 bytes; the rest of the 128-byte record must be zero.
    expected.resize(128, '\0');
    EXPECT_EQ(station.files.ReadText(c.file), expected) << c.file;
    HandOver read = ReadHandOver(station.context);
    EXPECT_EQ(read.menu, c.menu) << c.file;
    EXPECT_EQ(read.option, c.option) << c.file;
  }
}

}  // namespace
}  // namespace qor
