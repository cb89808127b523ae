#include <gtest/gtest.h>

#include "base/sequential.h"
#include "context/fake_station.h"
#include "forms/test_support.h"
#include "frame/startup.h"
#include "records/company.h"
#include "programs/company/company_form.h"

namespace qor {
namespace {

CompanyFields Sample() {
  CompanyFields fields;
  const char* values[] = {"",
                          "7 ",
                          "ACME CLEANERS           ",
                          "12 MAIN ST                    ",
                          "SUITE 4                       ",
                          "SPRINGFIELD    ",
                          "IL",
                          "627011234 ",
                          "217-555-1234",
                          "JOHN SMITH                    ",
                          "MARY JONES                    ",
                          "kept 11",
                          " kept, 12 ",
                          "250 ",
                          "300 ",
                          "0   ",
                          "16",
                          "",
                          "18",
                          "19",
                          "  20",
                          "21ST"};
  for (int n = 1; n <= kCompanyFieldCount; ++n) fields.field[n] = values[n];
  return fields;
}

class CompanyProgram : public ::testing::Test {
 protected:
  CompanyProgram() {
    test::LoadDefaultKeyTables(station);
    station.files.ReplaceText(kCompanyFileName, FormatCompanyFile(Sample()));
    ctx.system.text[1] = "ACME CLEANERS           ";
    ctx.system.text[7] = " 1";
    ctx.system.start_date = "01/15/26";
  }
  CompanyFields Saved() { return ParseCompanyFile(station.files.ReadText(kCompanyFileName)); }

  FakeStation station;
  Context& ctx = station.context;
};

TEST_F(CompanyProgram, FormShowsThirteenFieldsCutToTheirLengths) {
  CompanyFields fields = Sample();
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

TEST_F(CompanyProgram, LeavingWithEscRewritesTheSameFieldsKeptOnesByteForByte) {
  std::string before = station.files.ReadText(kCompanyFileName);
  station.keyboard.Type("{ESC}");
  EditCompanyInformation(ctx);
  EXPECT_EQ(station.files.ReadText(kCompanyFileName), before);
  EXPECT_TRUE(ctx.services.locks.Logged().empty()) << "the company lock must be cleared";
}

TEST_F(CompanyProgram, AShortFileIsWrittenBackWithAllTwentyOneFields) {
  station.files.ReplaceText(kCompanyFileName, "\"7\",\"ACME\"\r\n");
  station.keyboard.Type("{ESC}");
  EditCompanyInformation(ctx);
  EXPECT_EQ(station.files.ReadText(kCompanyFileName),
            "\"7 \",\"ACME                    \",\"" + std::string(30, ' ') + "\",\"" + std::string(30, ' ') +
                "\",\"" + std::string(15, ' ') + "\",\"  \",\"          \",\"            \",\"" + std::string(30, ' ') +
                "\",\"" + std::string(30, ' ') + "\",\"\",\"\",\"    \",\"    \",\"    \",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
}

TEST_F(CompanyProgram, EditedNameIsSavedAndTheTitleKeepsTheOldOne) {
  station.keyboard.Type("{DOWN}{DOWN}{DOWN}{DOWN}BEST \"PRESS\"{ENTER}{ESC}");
  EditCompanyInformation(ctx);
  CompanyFields saved = Saved();
  EXPECT_EQ(saved.field[2], "BEST 'PRESS'            ");
  EXPECT_EQ(ctx.system.text[1], "BEST \"PRESS\"            ") << "the name as typed holds for this run";
  CompanyFields kept = Sample();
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
  EXPECT_EQ(station.terminal.shown.RowAttributes(22), Runs({{0x70, 80}})) << "the empty message bar";
}

TEST_F(CompanyProgram, ConveyorFieldTakesOnlyDigits) {
  for (int row = 1; row < 13; ++row) station.keyboard.Type("{DOWN}");
  station.keyboard.Type("4x5-{ENTER}{ESC}");
  EditCompanyInformation(ctx);
  EXPECT_EQ(Saved().field[15], "  45") << "whole numbers are stored right-justified";
}

TEST(CompanySave, ADiskThatFailsTheRewriteIsShownUntilEscAndTheOldFileStaysWhole) {
  FakeStation station;
  test::LoadDefaultKeyTables(station);
  const std::string before = FormatCompanyFile(Sample());
  station.files.Bytes(kCompanyFileName) = before;
  Context& ctx = station.context;
  ctx.system.text[7] = " 1";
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
  station.faults.FailCall(platform::FileCall::kReplaceText, 1);
  EXPECT_NO_THROW(EditCompanyInformation(ctx));
  EXPECT_TRUE(station.keyboard.Empty());
  EXPECT_EQ(station.files.Bytes(kCompanyFileName), before);
  EXPECT_EQ(station.faults.Calls(platform::FileCall::kReplaceText), 1) << "one save, not retried";
}

}  // namespace
}  // namespace qor
