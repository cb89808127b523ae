/*
 * Drives the company form with scripted keys on fake stations, then compares what is left: the
 * bytes of the company file, the rows on the terminal, the counted file calls and the locks. A
 * script that runs out of keys throws KeyboardScriptExhausted, which stops the program at a
 * waiting screen so that it can be looked at. The cursor starts on row 1, so three {DOWN} reach
 * Phone and four reach Company Name. Grid rows and file fields are numbered separately: Phone is
 * row 4 but field 8. The {ESC} that leaves the form starts the save.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>
#include <utility>

#include "base/sequential.h"
#include "context/fake_station.h"
#include "forms/test_support.h"
#include "frame/startup.h"
#include "records/company.h"
#include "programs/company/company_form.h"
#include "records/test_records.h"

namespace qor {
namespace {

// Station 1 with a whole sample file; tests that need other content overwrite the file before they
// start the program.
class CompanyProgram : public ::testing::Test {
 protected:
  CompanyProgram() {
    test::LoadDefaultKeyTables(station);
    station.files.ReplaceText(kCompanyFileName, FormatCompanyFile(test::SampleCompany()));
    ctx.system.text[1] = "ACME CLEANERS           ";
    ctx.system.station = StationNumber{1};
    ctx.system.start_date = "01/15/26";
  }
  CompanyFields Saved() { return ParseCompanyFile(station.files.ReadText(kCompanyFileName)); }

  FakeStation station;
  // Refers into `station`, so it has to be declared after it: members are initialised in the order
  // of declaration.
  Context& ctx = station.context;
};

// Column 0 of the grid holds the labels, column 1 the values. The name put in has 30 characters
// and its cell takes 24, so the cut falls after THIRTY. Shorter values are padded at the right,
// 250 to "250 ", whereas a number typed into a conveyor field is stored right-justified.
TEST_F(CompanyProgram, FormShowsThirteenFieldsCutToTheirLengths) {
  CompanyFields fields = test::SampleCompany();
  fields.field[2] = "A COMPANY NAME OF THIRTY CHARS";
  BuildCompanyForm(ctx.grid, fields);
  EXPECT_EQ(ctx.grid.Cell(0, 0), "COMPANY INFORMATION");
  EXPECT_EQ(ctx.grid.Cell(5, 0), "Company Name:" + std::string(30, ' '));
  EXPECT_EQ(ctx.grid.Cell(5, 1), "A COMPANY NAME OF THIRTY");
  EXPECT_EQ(ctx.grid.Cell(1, 1), "7 ");
  EXPECT_EQ(ctx.grid.Cell(2, 1), "JOHN SMITH                    ");
  EXPECT_EQ(ctx.grid.Cell(4, 1), "217-555-1234");
  EXPECT_EQ(ctx.grid.Cell(11, 0), "High # Conveyor 1:");
  EXPECT_EQ(ctx.grid.Cell(11, 1), "250 ");
  EXPECT_EQ(ctx.grid.Format(1).type, "PI");
  EXPECT_EQ(ctx.grid.Format(1).alignment, "R");
  EXPECT_EQ(ctx.grid.Format(13).length, 4);
  EXPECT_EQ(ctx.grid.Format(10).length, 10);
}

TEST_F(CompanyProgram, LeavingUnchangedWritesNothingEvenAFileTheFormWouldPad) {
  // Not as the form would write it: a long name, unpadded fields, no
  // line end. Nothing changed on the form, so not a byte of it changes.
  const std::string before = "\"7\",\"A COMPANY NAME OF THIRTY CHARS\",\"12 MAIN\"";
  station.files.Bytes(kCompanyFileName) = before;
  station.keyboard.Type("{ESC}{DOWN}{DOWN}{DOWN}{DOWN}{ENTER}{ESC}");  // past the damage message
  EditCompanyInformation(ctx);
  EXPECT_EQ(station.files.Bytes(kCompanyFileName), before);
  EXPECT_EQ(station.faults.Calls(platform::FileCall::kReplaceText), 0);
  EXPECT_TRUE(ctx.services.locks.Logged().empty()) << "the company lock must be cleared";
  EXPECT_EQ(ctx.system.text[1], "A COMPANY NAME OF THIRTY") << "the name as the form holds it";
}

// Fields 3 to 21 are absent from this file and read as empty. Only the phone is changed, so the
// 30-character name goes back in full although the form has room for 24.
TEST_F(CompanyProgram, AnEditedShortFileIsWrittenBackWithAllTwentyOneFieldsOnlyTheEditedOneCut) {
  station.files.ReplaceText(kCompanyFileName, "\"7\",\"A COMPANY NAME OF THIRTY CHARS\"\r\n");
  station.keyboard.Type("{ESC}{DOWN}{DOWN}{DOWN}217-555-0000{ENTER}{ESC}");  // past the damage message
  EditCompanyInformation(ctx);
  EXPECT_EQ(station.files.ReadText(kCompanyFileName),
            "\"7\",\"A COMPANY NAME OF THIRTY CHARS\",\"\",\"\",\"\",\"\",\"\",\"217-555-0000\","
            "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
}

// Typing replaces the whole value: the old name is one character longer than the new one, and none
// of it is left behind. Double quotes enclose the fields in the file, so the saved name has single
// ones, while text 1 keeps them as typed.
TEST_F(CompanyProgram, EditedNameIsSavedAndTheTitleKeepsTheOldOne) {
  station.keyboard.Type("{DOWN}{DOWN}{DOWN}{DOWN}BEST \"PRESS\"{ENTER}{ESC}");
  EditCompanyInformation(ctx);
  CompanyFields saved = Saved();
  EXPECT_EQ(saved.field[2], "BEST 'PRESS'            ");
  EXPECT_EQ(ctx.system.text[1], "BEST \"PRESS\"            ") << "the name as typed holds for this run";
  CompanyFields kept = test::SampleCompany();
  for (int n : {1, 3, 8, 9, 11, 12, 13, 16, 17, 18, 19, 20, 21}) EXPECT_EQ(saved.field[n], kept.field[n]) << n;
  EXPECT_EQ(station.terminal.shown.RowText(1).substr(28, 24), "ACME CLEANERS           ");
}

TEST_F(CompanyProgram, FormScreen) {
  station.keyboard.Type("");
  EXPECT_THROW(EditCompanyInformation(ctx), platform::KeyboardScriptExhausted);
  EXPECT_EQ(test::ScreenRows(station.terminal.shown, 1, 25),
            test::Golden({
                " Company Information        ACME CLEANERS                              01/15/26",
                "",
                "        ┌──────────────────────────────────────────────────┐",
                "        │COMPANY INFORMATION                               │",
                "        ├──────────────────────────────────────────────────┤",
                "        │     Branch Number: 7                             │",
                "        │     Sales Manager: JOHN SMITH                    │",
                "        │       A/R Manager: MARY JONES                    │",
                "        │             Phone: 217-555-1234                  │",
                "        │      Company Name: ACME CLEANERS                 │",
                "        │         Address 1: 12 MAIN ST                    │",
                "        │         Address 2: SUITE 4                       │",
                "        │              City: SPRINGFIELD                   │",
                "        │             State: IL                            │",
                "        │               Zip: 627011234                     │",
                "        │ High # Conveyor 1: 250                           │",
                "        │ High # Conveyor 2: 300                           │",
                "        │ High # Conveyor 3: 0                             │",
                "        └──────────────────────────────────────────────────┘",
                "", "", "", "", "",
                "Edit Company Information, then press <Esc>                     Stn: 1   9:30 AM_",
            }));
  // An empty bar and a plain blank row look the same in the text compared above, so the attributes
  // of row 22 are checked too: one run across all 80 columns.
  EXPECT_EQ(station.terminal.shown.RowAttributes(22), Runs({{0x70, 80}})) << "the empty message bar";
}

// Twelve {DOWN} lead from row 1 to row 13, High # Conveyor 3, which is stored as field 15. Of the
// keys 4x5- the x and the minus are refused, and 45 is stored after two blanks to fill four
// characters.
TEST_F(CompanyProgram, ConveyorFieldTakesOnlyDigits) {
  for (int row = 1; row < 13; ++row) station.keyboard.Type("{DOWN}");
  station.keyboard.Type("4x5-{ENTER}{ESC}");
  EditCompanyInformation(ctx);
  EXPECT_EQ(Saved().field[15], "  45") << "whole numbers are stored right-justified";
}

// Each damaged file goes through four runs: one stops at the message, one at the form, one leaves
// unchanged and one edits the phone.
TEST(CompanyDamage, IsShownBeforeTheFormAndTheFileChangesOnlyWhenTheUserSaves) {
  const std::string whole = FormatCompanyFile(test::SampleCompany());
  // Gives the whole file with the first occurrence of `from` replaced. `from` has to occur in the
  // sample: a failed find yields npos, and replace then throws std::out_of_range.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string line = whole;
    line.replace(line.find(from), from.size(), to);
    return line;
  };
  // In the second case only the closing quote of field 8 is taken out, yet field 21 is reported
  // too. In the last one an X follows the closing quote of the state, and "22" comes after the
  // line end, where it counts as 1 item after field 21.
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::string> rows_22_to_23;  // the message bar centres its row
  } cases[] = {
      {"short", "\"7\",\"ACME\"\r\n",
       {"QdB1.MAS: fields 3 to 21 could not be read cleanly; leave with Esc unchanged to",
        "keep the file as it is"}},
      {"a quote that never closes", with("\"217-555-1234\"", "\"217-555-1234"),
       {"  QdB1.MAS: fields 8 and 21 (Phone) could not be read cleanly; leave with Esc",
        "unchanged to keep the file as it is"}},
      {"a terminal command in a field", with("SUITE 4", "SUITE\x1b[2J"),
       {"    QdB1.MAS: field 4 (Address 2) could not be read cleanly; leave with Esc",
        "unchanged to keep the file as it is"}},
      {"junk and an item too many", with("\"IL\",", "\"IL\"X,") + "\"22\"\r\n",
       {"QdB1.MAS: field 6 (State) and 1 item after field 21 could not be read cleanly;",
        "leave with Esc unchanged to keep the file as it is"}},
  };
  // Runs the program on a new station over exactly these bytes. Running out of keys is an accepted
  // end, so the return alone does not tell whether the program finished or was still waiting.
  auto run = [](const std::string& content, const std::string& keys) {
    auto station = std::make_unique<FakeStation>();
    test::LoadDefaultKeyTables(*station);
    station->files.Bytes(kCompanyFileName) = content;
    station->context.system.station = StationNumber{1};
    station->keyboard.Type(keys);
    try {
      EditCompanyInformation(station->context);
    } catch (const platform::KeyboardScriptExhausted&) {
    }
    return station;
  };
  for (const Case& c : cases) {
    auto waiting = run(c.content, "");
    EXPECT_EQ(test::ScreenRows(waiting->terminal.shown, 22, 25),
              test::Golden({c.rows_22_to_23[0], c.rows_22_to_23[1], "", "Press  <Esc>   _"}))
        << c.what;
    EXPECT_EQ(test::ScreenRows(waiting->terminal.shown, 5, 5), test::Golden({""})) << c.what << ": no form yet";

    auto form = run(c.content, "{ESC}");
    EXPECT_EQ(test::ScreenRows(form->terminal.shown, 22, 23), test::Golden({"", ""})) << c.what;
    EXPECT_EQ(form->terminal.shown.RowText(25).substr(0, 42), "Edit Company Information, then press <Esc>");

    auto unchanged = run(c.content, "{ESC}{ESC}");
    EXPECT_EQ(unchanged->files.Bytes(kCompanyFileName), c.content) << c.what;
    EXPECT_EQ(unchanged->faults.Calls(platform::FileCall::kReplaceText), 0) << c.what;

    auto edited = run(c.content, "{ESC}{DOWN}{DOWN}{DOWN}555-0000{ENTER}{ESC}");
    // Whatever the parser recovers from the damaged text is expected back in the file beside the
    // new phone, written as a well-formed line of all 21 fields.
    CompanyFields expected = ParseCompanyFile(c.content);
    expected.field[8] = "555-0000    ";
    EXPECT_EQ(edited->files.Bytes(kCompanyFileName), FormatCompanyFile(expected)) << c.what;
    EXPECT_TRUE(edited->keyboard.Empty()) << c.what;
  }
}

// Station 3 reads the file and shows its form; station 2 then edits and
// saves; then station 3 goes on with its keys and leaves.
std::string AfterTwoStations(const std::string& station_2_keys, const std::string& station_3_keys) {
  // Both stations use this one lock table and the files of `second`, so each meets the other's
  // locks and writes. It is declared first so that it outlives the stations.
  platform::LockTable locks;
  FakeStation second({}, &locks);
  test::LoadDefaultKeyTables(second);
  second.files.ReplaceText(kCompanyFileName, FormatCompanyFile(test::SampleCompany()));
  second.context.system.station = StationNumber{2};

  // Station 2's whole edit runs inside station 3's wait for a key. Station 3 has read the file by
  // then, so its values are out of date when it saves.
  platform::MeanwhileKeyboard keyboard(station_3_keys, 0, [&] {
    second.keyboard.Type(station_2_keys);
    EditCompanyInformation(second.context);
  });
  StationOnFilesOf station_3(second, keyboard, locks);
  Context& third = station_3.context;
  third.system.station = StationNumber{3};
  LoadKeyTables(third, "Qd3.Mas");
  EditCompanyInformation(third);
  EXPECT_TRUE(second.locks.Logged().empty() && station_3.locks.Logged().empty()) << "both clear the company lock";
  return second.files.Bytes(kCompanyFileName);
}

// A save carries only the fields its own station changed and puts them over the file as read
// again. With the phone changed at station 2 and the city at station 3, both survive; with the
// phone changed at both, 555-9999 stays because station 3 saves last.
TEST(CompanySave, TwoStationsKeepEachOthersChangesAndTheLaterSaveWinsAField) {
  const std::string phone = "{DOWN}{DOWN}{DOWN}";
  const std::string city = "{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}";
  struct Case {
    const char* what;
    std::string station_2_keys;
    std::string station_3_keys;
    std::map<int, std::string> changed;  // over the sample
  } cases[] = {
      {"station 3 leaves unchanged", phone + "555-0000{ENTER}{ESC}", "{ESC}", {{8, "555-0000    "}}},
      {"station 3 moves about and leaves unchanged", phone + "555-0000{ENTER}{ESC}", phone + "{ENTER}{UP}{ESC}",
       {{8, "555-0000    "}}},
      {"different fields", phone + "555-0000{ENTER}{ESC}", city + "DECATUR{ENTER}{ESC}",
       {{8, "555-0000    "}, {5, "DECATUR        "}}},
      {"the same field", phone + "555-0000{ENTER}{ESC}", phone + "555-9999{ENTER}{ESC}", {{8, "555-9999    "}}},
      {"neither changes anything", "{ESC}", "{ESC}", {}},
  };
  for (const Case& c : cases) {
    CompanyFields expected = test::SampleCompany();
    for (const auto& [field, value] : c.changed) expected.field[field] = value;
    EXPECT_EQ(AfterTwoStations(c.station_2_keys, c.station_3_keys), FormatCompanyFile(expected)) << c.what;
  }
}

// The file disappears after the form has read it and before the save. The save reads it again
// before writing, so it ends with the not-found message instead of creating a file from the form's
// values.
TEST(CompanySave, AFileGoneAtTheSaveIsNotWrittenAgainAndTheReasonShown) {
  FakeStation station;
  test::LoadDefaultKeyTables(station);
  station.files.ReplaceText(kCompanyFileName, FormatCompanyFile(test::SampleCompany()));
  platform::MeanwhileKeyboard keyboard("{DOWN}{DOWN}{DOWN}555-0000{ENTER}{ESC}", 0,
                                      [&] { station.files.Remove(kCompanyFileName); });
  Context ctx(station.ServicesWith(keyboard));
  ctx.system.station = StationNumber{1};
  LoadKeyTables(ctx, "Qd3.Mas");
  EXPECT_THROW(EditCompanyInformation(ctx), platform::KeyboardScriptExhausted);
  EXPECT_EQ(test::ScreenRows(station.terminal.shown, 22, 25),
            test::Golden({"                      File QdB1.MAS on drive C: not found", "", "", "Press  <Esc>   _"}));
  EXPECT_EQ(station.faults.Calls(platform::FileCall::kReplaceText), 0);
  EXPECT_FALSE(station.files.Exists(kCompanyFileName));
  EXPECT_TRUE(station.locks.Logged().empty()) << "the company lock must be cleared";
}

// The same edit meets a failing write twice: first with no key left for the message, so that it
// can be seen on the screen, then with one more {ESC}, after which the program ends normally.
TEST(CompanySave, ADiskThatFailsTheRewriteIsShownUntilEscAndTheOldFileStaysWhole) {
  FakeStation station;
  test::LoadDefaultKeyTables(station);
  const std::string before = FormatCompanyFile(test::SampleCompany());
  station.files.Bytes(kCompanyFileName) = before;
  Context& ctx = station.context;
  ctx.system.station = StationNumber{1};
  station.faults.FailCall(platform::FileCall::kReplaceText, 1);

  const std::string keys = "{DOWN}{DOWN}{DOWN}{DOWN}LOST{ENTER}{ESC}";
  station.keyboard.Type(keys);
  EXPECT_THROW(EditCompanyInformation(ctx), platform::KeyboardScriptExhausted);
  EXPECT_EQ(test::ScreenRows(station.terminal.shown, 22, 25),
            test::Golden({"     File QdB1.MAS on drive C: cannot be written: No space left on device", "", "",
                          "Press  <Esc>   _"}));
  EXPECT_TRUE(station.locks.Logged().empty()) << "the company lock must be cleared";
  EXPECT_EQ(station.files.Bytes(kCompanyFileName), before);

  station.keyboard = platform::ScriptedKeyboard();
  station.keyboard.Type(keys + "{ESC}");
  // The failure is set again for the second run. The count below is expected to be 1 although the
  // first run tried a write as well, so it covers this run alone.
  station.faults.FailCall(platform::FileCall::kReplaceText, 1);
  EXPECT_NO_THROW(EditCompanyInformation(ctx));
  EXPECT_TRUE(station.keyboard.Empty());
  EXPECT_EQ(station.files.Bytes(kCompanyFileName), before);
  EXPECT_EQ(station.faults.Calls(platform::FileCall::kReplaceText), 1) << "one save, not retried";
}

}  // namespace
}  // namespace qor
