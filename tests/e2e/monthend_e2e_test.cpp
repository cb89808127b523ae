// QMONTH at the end of a month: the month kept before the update, which
// waits for a record that another program holds, says so, and finishes
// once it is let go; the pick-up journal row hands over to QPICKUP.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/record.h"
#include "tests/e2e/station_lock.h"
#include "tests/e2e/tmux_session.h"

namespace qor::e2e {
namespace {

constexpr int kLength = 128;
constexpr long kCategories = 100;
constexpr long kRecords = 110;  // ten records past the categories, which the update must not touch

// The file as the update leaves it: records 1 to 100 with the twelve
// numbers of a category sales record, items 2, 6 and 10 zero; the rest as
// it was, byte for byte.
std::string MonthCleared(const std::string& file) {
  std::string cleared = file;
  for (long r = 1; r <= kCategories; ++r) {
    const std::string stored = file.substr((r - 1) * kLength, kLength);
    RecordReader reader(stored, "sales", r);
    RecordWriter writer("sales", r, kLength, stored);
    for (int item = 1; item <= 12; ++item) {
      const Decimal number = reader.Number();
      writer.Number(item % 4 == 2 ? Decimal() : number);
    }
    cleared.replace((r - 1) * kLength, kLength, writer.Bytes());
  }
  return cleared;
}

std::string Records(const std::string& file, long first, long last) {
  return file.substr((first - 1) * kLength, (last - first + 1) * kLength);
}

// From the menu to the update's "+".
void StartTheUpdate(TmuxSession& session) {
  ASSERT_TRUE(session.WaitFor("Select Option")) << session.ScreenText();
  session.Type("2");
  ASSERT_TRUE(session.WaitFor("Press <+> To Update Departments")) << session.ScreenText();
  session.Type("+");
}

class MonthEndEndToEnd : public ::testing::Test {
 protected:
  MonthEndEndToEnd() {
    shop_.FakeProgram("QMENU");
    shop_.FakeProgram("QPICKUP");
    // The demo's month of sales, and records past the categories.
    for (const char* name : {"QdP3.Trn", "QdP4.Trn"}) {
      std::string file = ReadFile(shop_.File(name));
      file.resize(kCategories * kLength, '\0');
      for (long r = kCategories + 1; r <= kRecords; ++r) file += Records(file, r - kCategories, r - kCategories);
      WriteFile(shop_.File(name), file);
    }
  }
  std::string Cash() const { return ReadFile(shop_.File("QdP3.Trn")); }
  // The kept months' folders, unfinished keepings left out.
  std::vector<std::string> KeptMonths() const {
    std::vector<std::string> kept;
    if (!std::filesystem::exists(shop_.File("HISTORY"))) return kept;
    for (const auto& entry : std::filesystem::directory_iterator(shop_.File("HISTORY")))
      if (entry.path().filename().string()[0] != '.') kept.push_back(entry.path().string());
    return kept;
  }
  std::string Accrual() const { return ReadFile(shop_.File("QdP4.Trn")); }

  ScratchInstallation shop_{true};
};

// The files the month is kept from, in the demo shop's spelling.
constexpr const char* kMonthFiles[] = {"Qd1.Mas", "QdB1.MAS", "QdP11.Trn", "QdP1.Mas", "QdP3.Trn", "QdP4.Trn"};

// Another station holds cash record 37 and the update's mark: the month is
// kept once 37 is let go, each file byte for byte as it was; the update
// then waits for its mark, and at record 37 again once the station holds
// it anew; each wait says what it waits for.
TEST_F(MonthEndEndToEnd, TheMonthIsKeptAsItWasAndTheUpdateWaitsForAHeldRecordSayingSo) {
  std::map<std::string, std::string> before;
  for (const char* name : kMonthFiles) before[name] = ReadFile(shop_.File(name));
  const std::string cash = Cash(), accrual = Accrual();
  ASSERT_NE(MonthCleared(cash), cash) << "the demo has a month of sales";
  std::optional<StationLock> record, mark;
  ASSERT_NO_THROW(record.emplace(shop_.path(), "QdP3.Trn", 37));
  ASSERT_NO_THROW(mark.emplace(shop_.path(), "QMONTH.RUN", 1));

  TmuxSession session = shop_.Start("QMONTH", {{"QOR_STATION", "2"}});
  ASSERT_NO_FATAL_FAILURE(StartTheUpdate(session));
  ASSERT_TRUE(session.WaitFor("Waiting for record 37 of C:QdP3.Trn, held by another station"))
      << session.ScreenText();
  EXPECT_TRUE(KeptMonths().empty()) << "kept while a record was held";
  EXPECT_EQ(Cash(), cash);

  record.reset();
  ASSERT_TRUE(session.WaitFor("Waiting for record 1 of QMONTH.RUN, held by another station")) << session.ScreenText();
  const std::vector<std::string> kept = KeptMonths();
  ASSERT_EQ(kept.size(), 1u);
  for (const char* name : kMonthFiles) EXPECT_TRUE(ReadFile(kept[0] + "/" + name) == before[name]) << name;
  EXPECT_TRUE(std::filesystem::exists(kept[0] + "/KEPT.TXT"));
  EXPECT_EQ(Cash(), cash) << "changed before the mark";

  ASSERT_NO_THROW(record.emplace(shop_.path(), "QdP3.Trn", 37));
  mark.reset();
  ASSERT_TRUE(session.WaitFor("Waiting for record 37 of C:QdP3.Trn, held by another station"))
      << session.ScreenText();
  EXPECT_EQ(Records(Cash(), 1, kRecords), Records(MonthCleared(cash), 1, 36) + Records(cash, 37, kRecords));
  EXPECT_EQ(Records(Accrual(), 1, kRecords), Records(MonthCleared(accrual), 1, 36) + Records(accrual, 37, kRecords));

  record.reset();
  ASSERT_TRUE(session.WaitFor("Select Option")) << session.ScreenText();
  EXPECT_EQ(session.ScreenText().find("Waiting"), std::string::npos) << session.ScreenText();
  EXPECT_EQ(Cash(), MonthCleared(cash));
  EXPECT_EQ(Accrual(), MonthCleared(accrual));
  EXPECT_EQ(KeptMonths(), kept);
  session.Key("Escape");
  EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
  EXPECT_EQ(shop_.Started(), std::vector<std::string>{"QMENU in " + shop_.path()});
}

// QMONTH killed halfway through the update (SIGKILL at its 150th file
// call, which no guard holds back): the next start on the installation, at
// another station, says that the update was cut short and finishes it.
TEST_F(MonthEndEndToEnd, AnUpdateKilledHalfwayIsFinishedByTheNextStart) {
  const std::string cash = Cash(), accrual = Accrual();
  {
    TmuxSession session = shop_.Start("QMONTH", {{"QOR_STATION", "2"}, {"QOR_TEST_KILL_AT_WRITE", "150"}});
    ASSERT_NO_FATAL_FAILURE(StartTheUpdate(session));
    session.WaitForExit();
  }
  ASSERT_NE(Cash(), MonthCleared(cash)) << "killed before the end";
  ASSERT_NE(Cash(), cash) << "killed after the start";

  TmuxSession again = shop_.Start("QMONTH", {{"QOR_STATION", "3"}});
  ASSERT_TRUE(again.WaitFor("The update that was cut short is finished")) << again.ScreenText();
  EXPECT_TRUE(again.WaitFor("It was begun at station 2 on ")) << again.ScreenText();
  EXPECT_EQ(Cash(), MonthCleared(cash));
  EXPECT_EQ(Accrual(), MonthCleared(accrual));
  again.Key("Escape");
  ASSERT_TRUE(again.WaitFor("Select Option")) << again.ScreenText();
  again.Key("Escape");
  EXPECT_EQ(again.WaitForExit(), 0) << again.ScreenText();
  EXPECT_FALSE(std::filesystem::exists(shop_.File("QMONTH.RUN")));
  EXPECT_EQ(KeptMonths().size(), 1u) << "kept before the mark, and not again by the finish";
}

// QMONTH on a disk that takes no file of more than 8 KiB (a file size
// limit, which the copy of the price list meets as a full disk would): the
// month cannot be kept, so nothing is updated, and the message bar says why.
TEST_F(MonthEndEndToEnd, AMonthThatCannotBeKeptOnTheDiskIsNotUpdatedAndSaysWhy) {
  std::map<std::string, std::string> before;
  for (const char* name : kMonthFiles) before[name] = ReadFile(shop_.File(name));
  WriteFile(shop_.path() + "/../fakes/QMONTH-ON-A-FULL-DISK",
            "#!/bin/sh\ntrap '' XFSZ\nulimit -f 16\nexec QMONTH \"$@\"\n", true);
  TmuxSession session = shop_.Start("QMONTH-ON-A-FULL-DISK", {{"QOR_STATION", "2"}});
  ASSERT_NO_FATAL_FAILURE(StartTheUpdate(session));
  ASSERT_TRUE(session.WaitFor("Nothing was updated, as the month was not kept in HISTORY: File QdP1.Mas on"))
      << session.ScreenText();
  EXPECT_TRUE(session.WaitFor("drive C: cannot be written: File too large")) << session.ScreenText();
  for (const char* name : kMonthFiles) EXPECT_TRUE(ReadFile(shop_.File(name)) == before[name]) << name;
  EXPECT_FALSE(std::filesystem::exists(shop_.File("QMONTH.RUN")));
  EXPECT_TRUE(std::filesystem::is_empty(shop_.File("HISTORY"))) << "a copy was left behind";
  session.Key("Escape");
  ASSERT_TRUE(session.WaitFor("Select Option")) << session.ScreenText();
}

TEST_F(MonthEndEndToEnd, EscAtTheQuestionChangesNothingAndThePickUpJournalRowStartsQPickUp) {
  const std::string cash = Cash(), accrual = Accrual();
  TmuxSession session = shop_.Start("QMONTH");
  ASSERT_TRUE(session.WaitFor("Select Option")) << session.ScreenText();
  session.Type("2");
  ASSERT_TRUE(session.WaitFor("Press <+> To Update Departments")) << session.ScreenText();
  session.Key("Escape");
  ASSERT_TRUE(session.WaitFor("Select Option")) << session.ScreenText();
  session.Type("3");
  EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
  EXPECT_EQ(shop_.Started(), std::vector<std::string>{"QPICKUP in " + shop_.path()});
  EXPECT_EQ(Cash(), cash);
  EXPECT_EQ(Accrual(), accrual);
}

}  // namespace
}  // namespace qor::e2e
