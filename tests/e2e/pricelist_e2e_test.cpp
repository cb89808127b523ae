// The price list program as a user works it: a department and a category
// edited through the screens, once not saved and once saved, and the bytes
// that reach the files.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/tmux_session.h"

namespace qor::e2e {
namespace {

// Drives QPRICE through a terminal session in a scratch installation, then compares the data files
// byte for byte with records built here. Both tests type the same edit twice: answered with N it
// must leave the files as they were, answered with Y it must reach them. Waits for screen text
// separate the steps, so that no file is read before the program has dealt with the answer.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  // Numbers instead of a string literal let a record hold 0x00 and keep a hex escape from
  // swallowing the digits after it.
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}

std::string Padded(std::string record, std::size_t length) {
  record.resize(length, '\0');
  return record;
}

// Record n of a file of fixed-length records; past the end, nothing.
std::string RecordOf(const std::string& file, long n, std::size_t length) {
  // Records count from 1: record 10 of 128 bytes starts at 9 * 128 = 1152. The check below is
  // needed because substr throws when the offset lies past the end.
  const std::size_t offset = static_cast<std::size_t>(n - 1) * length;
  return offset >= file.size() ? "" : file.substr(offset, length);
}

class PriceListEndToEnd : public ::testing::Test {
 protected:
  PriceListEndToEnd() { shop_.FakeProgram("QMENU"); }

  // A missing file reads as empty, so the comparison with the state before an edit works without
  // one.
  std::string FileBytes(const std::string& name) const {
    return std::filesystem::exists(shop_.File(name)) ? ReadFile(shop_.File(name)) : "";
  }
  // Types the keys, then waits for the screen to say the program is ready
  // for the next ones.
  void Then(TmuxSession& session, const std::string& ready) {
    ASSERT_TRUE(session.WaitFor(ready)) << session.ScreenText();
  }
  void Enter(TmuxSession& session, const std::string& text) {
    session.Type(text);
    session.Key("Enter");
  }

  ScratchInstallation shop_;
};

TEST_F(PriceListEndToEnd, EditADepartmentNotSavedThenSaved) {
  const std::string before = FileBytes("QdP11.Trn");
  TmuxSession session = shop_.Start("QPRICE");
  Then(session, "Select Option");
  session.Type("1");
  Then(session, "Select Department to Edit");

  // N discards the edit, so Y needs all of it typed again. Y has to come last, as the checks after
  // the loop read the saved file.
  for (const char* answer : {"N", "Y"}) {
    SCOPED_TRACE(answer);
    session.Type("0");  // department 10
    Then(session, "Department 10");
    Enter(session, "towels");
    session.Type("YYY");
    Enter(session, "12");
    Enter(session, "7000");
    Enter(session, "4");
    Enter(session, "30");
    session.Key("Escape");
    Then(session, "Save Changes? (Y,N)");
    session.Type(answer);
    Then(session, "Select Department to Edit");
    if (*answer == 'N') {
      EXPECT_EQ(FileBytes("QdP11.Trn"), before);
    }
  }
  // The name list shows the saved name in upper case.
  EXPECT_TRUE(session.WaitFor("0  TOWELS")) << session.ScreenText();

  const std::string departments = FileBytes("QdP11.Trn");
  ASSERT_EQ(departments.size(), 20u * 128);
  // A length byte precedes each text: 0x0E is 14, for TOWELS and 8 spaces, and 0x02 counts the two
  // characters of "12".
  const std::string towels = Bytes({0x0E}) + "TOWELS        " + Bytes({0x02, 0x40, 0x04}) + Bytes({0x02}) + "12";
  // 0x1E 0x00 is the 30 typed last, low byte first.
  const std::string rest = std::string(12, '\0') + Bytes({0x1E, 0x00, 0x01, '0', 0x01, '0', 0x00});
  EXPECT_EQ(RecordOf(departments, 10, 128), Padded(Bytes({0x00}) + towels + rest, 128));
  const std::string master = Bytes({0x0E}) + "TOWELS        " + Bytes({0x02, 0x40, 0x04}) + Bytes({0x04}) + "7000";
  // Department 10 fills two of the 20 records: number 10 holds the 12 typed, number 20 the 7000.
  EXPECT_EQ(RecordOf(departments, 20, 128), Padded(Bytes({0x00}) + master + rest, 128));
  EXPECT_EQ(departments.substr(0, 9 * 128), std::string(9 * 128, '\0'));

  session.Key("Escape");
  Then(session, "Select Option");
  session.Key("Escape");
  EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
  // Leaving QPRICE starts QMENU, which the fixture has replaced with a fake.
  EXPECT_EQ(shop_.Started(), std::vector<std::string>{"QMENU in " + shop_.path()});
}

TEST_F(PriceListEndToEnd, EditACategoryNotSavedThenSaved) {
  const std::string prices_before = FileBytes("QdP1.Mas");
  const std::string changes_before = FileBytes("QdP0.Trn");
  TmuxSession session = shop_.Start("QPRICE");
  Then(session, "Select Option");
  session.Type("2");
  Then(session, "Select Department/Category");
  session.Key("Left");
  session.Type("0");  // department 10

  for (const char* answer : {"N", "Y"}) {
    SCOPED_TRACE(answer);
    session.Type("0");  // category 10
    Then(session, "Category 10");
    Enter(session, "Rugs");
    Enter(session, "Runner");
    session.Key("Up");
    session.Key("Right");
    Enter(session, "2");
    session.Key("Up");
    session.Key("Right");
    Enter(session, "15.5");
    session.Key("Escape");
    Then(session, "Save Changes? (Y,N)");
    session.Type(answer);
    Then(session, "Select Department/Category");
    if (*answer == 'N') {
      EXPECT_EQ(FileBytes("QdP1.Mas"), prices_before);
      EXPECT_EQ(FileBytes("QdP0.Trn"), changes_before);
    }
  }
  EXPECT_TRUE(session.WaitFor("0  Rugs")) << session.ScreenText();

  const std::string prices = FileBytes("QdP1.Mas");
  ASSERT_EQ(prices.size(), 100u * 338);
  // Unlike a department's name, these keep their case and get no padding: 4 counts Rugs, 6 counts
  // Runner.
  std::string rugs = Bytes({0x00, 0x00, 0x00, 0x04}) + "Rugs" + Bytes({0x06}) + "Runner" + Bytes({0x03, 0x3F, 0x01, 0x55});
  rugs += std::string(9 * 2, '\0') + Bytes({0x02, 0x00}) + std::string(9 * 2, '\0');
  // With ten categories to a department, category 10 of department 10 is record 9 * 10 + 10 = 100,
  // the last.
  EXPECT_EQ(RecordOf(prices, 100, 338), Padded(rugs, 338));
  EXPECT_EQ(prices.substr(0, 99 * 338), std::string(99 * 338, '\0'));

  const std::string changes = FileBytes("QdP0.Trn");
  ASSERT_EQ(changes.size(), 100u * 48);
  // In this file the name is padded, to 0x14 = 20 characters.
  EXPECT_EQ(RecordOf(changes, 100, 48), Padded(Bytes({0x01, 'U', 0x14}) + "Rugs                " + Bytes({0, 0, 0}), 48));

  session.Key("Escape");
  Then(session, "Select Option");
  session.Key("Escape");
  EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
}

}  // namespace
}  // namespace qor::e2e
