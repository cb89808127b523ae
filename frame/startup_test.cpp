/*
 * Checks how a program starts and ends by running that code on a fake station whose files, screen,
 * clock and keyboard live in memory. The fixture first writes a complete installation; a test then
 * changes some of it, runs the start-up and compares the message, screen or files. Context and
 * files last for the whole test, so a loop over cases has to reset what an earlier case left. A
 * wait for a key that was not scripted ends in KeyboardScriptExhausted, which the journal tests
 * take as proof of waiting. The RunProgram test forks instead, since it needs real descriptors and
 * environment.
 */
#include "frame/startup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "base/record.h"
#include "base/sequential.h"
#include "context/fake_station.h"
#include "filetable/file_table.h"
#include "network/record_journal.h"
#include "network/shared_files.h"
#include "records/stations.h"
#include "screen/screen.h"

namespace qor {
namespace {

// A station of a fresh installation: four stations, station records with
// device codes, a company.
class StartUpTest : public ::testing::Test {
 protected:
  StartUpTest() { Install(); }
  // Apart from the constructor, loops call this again to put back files that an earlier case
  // removed or changed.
  void Install() {
    files().ReplaceText("Qd1.Mas", FormatFileTable(DefaultFileTable('C')));
    // Record 1 of Qd2.Mas holds the station count and two texts; the devices of station n are in
    // record n + 1.
    WriteStationRecord(1, {"4", "MGR", "COMP"});
    // Station 1's devices, with blanks and an empty item on purpose: they become 13, 03, 00, 12,
    // 01 and 99, so system text 8 reads "130300120199".
    WriteStationRecord(2, {"13", " 3", "", "12 ", "1", "99"});
    files().ReplaceText("QdB1.MAS", Company("123456789"));
    // Two key tables of one key each: the counts "1,1" come first, then the ESC key of the first
    // table and the CR key of the second.
    files().ReplaceText("Qd3.Mas", "2\r\n1,1\r\n\"27\",\"ESC\"\r\n\"13\",\"CR\"\r\n");
  }

  platform::MemoryFileSystem& files() { return station.files; }

  void WriteStationRecord(long record, std::initializer_list<const char*> fields) {
    // The 64 bytes given to the writer and to OpenRandom must agree, or the record would land at
    // another offset than the start-up reads.
    RecordWriter writer("Qd2.Mas", record, 64);
    for (const char* field : fields) writer.Text(field);
    files().OpenRandom("Qd2.Mas", 64, platform::Access::kReadWrite)->Write(record, writer.Bytes());
  }

  static std::string Company(const char* zip) {
    SequentialWriter writer;
    // The blanks around the city, like those around the phone number below, show that the start-up
    // trims these fields.
    for (const char* field : {"7", "ACME CLEANERS", "12 MAIN ST", "SUITE 4", "  SPRINGFIELD ", "IL"}) writer.Text(field);
    writer.Text(zip).Text(" 555-1234 ");
    // These follow the eight fields that each program with the common start-up reads. "250" is
    // field 13 and "0" is field 15, the numbers under which system texts 13 and 15 are checked.
    for (const char* field : {"", "", "", "", "250", "300", "0", "", "", "", "", "", "21ST"}) writer.Text(field);
    return writer.EndLine().Content();
  }

  // The stop's message, or "" when the start-up went through.
  std::string StopOf(const ProgramIdentity& program) {
    // Catches FatalStop alone, so a key wait without a scripted key passes through to the test.
    try {
      StartUp(ctx, program);
      return "";
    } catch (const FatalStop& stop) {
      return stop.what();
    }
  }
  // What the stop's line on standard error adds to the message.
  std::string AdviceOf(const ProgramIdentity& program) {
    try {
      StartUp(ctx, program);
      // Needs a text of its own, because a stop may have empty advice.
      return "no stop";
    } catch (const FatalStop& stop) {
      return stop.Advice();
    }
  }

  // Must stay declared before ctx, which refers into it; members are initialized in the order of
  // declaration.
  FakeStation station;
  Context& ctx = station.context;
};

TEST_F(StartUpTest, FillsTheSystemTextsOfAProgram) {
  EXPECT_EQ(StopOf(kUtilitiesProgram), "");
  const auto& text = ctx.system.text;
  EXPECT_EQ(ctx.system.start_date, "01/15/26");
  EXPECT_EQ(text[0], "555-1234");
  EXPECT_EQ(text[1], "ACME CLEANERS");
  EXPECT_EQ(text[4], "7");
  // City, two blanks, state, four blanks, then the zip with its hyphen.
  EXPECT_EQ(text[5], "SPRINGFIELD  IL    12345-6789");
  EXPECT_EQ(text[6], "4");
  EXPECT_EQ(ctx.system.station, StationNumber{1});
  EXPECT_EQ(text[8], "130300120199");
  EXPECT_EQ(text[10], "MGR");
  EXPECT_EQ(text[11], "COMP");
  EXPECT_EQ(text[13], "250");
  EXPECT_EQ(text[15], "0");
  EXPECT_EQ(ctx.file_table.fields[13][5], "QdP11.Trn");
  EXPECT_EQ(ctx.file_table.fields[13][0], "") << "descriptions are dropped";
}

TEST_F(StartUpTest, ProgramsThatShowNoConveyorsReadEightCompanyFields) {
  EXPECT_EQ(StopOf(kPriceListProgram), "");
  // System text 13 comes from the ninth field or later, so this program leaves it empty where the
  // utilities program has "250".
  EXPECT_EQ(ctx.system.text[13], "");
}

// A connection above 20 names no station of an installation: it stops as a
// station above the count does, rather than running as station 1 beside
// the real one (sharing its hand-over file and journal).
TEST_F(StartUpTest, NetworkNamesStationsOneToTwentyUnlessTheStationStandsAlone) {
  // Station 4 gets no record at all, and its devices read as six times "00".
  WriteStationRecord(4, {"7", "", "", "", "", ""});  // station 3's devices
  struct Case {
    bool stand_alone;
    int connection;
    const char* station;  // as the status corner shows it, or the stop's message
    const char* devices;
  } cases[] = {
      {false, 0, " 1", "130300120199"},
      {false, 1, " 1", "130300120199"},
      {false, 3, " 3", "070000000000"},
      {false, 4, " 4", "000000000000"},
      {false, 21, "ERROR STATION #21 > 4", ""},
      {false, 250, "ERROR STATION #250 > 4", ""},
      {false, 5, "ERROR STATION # 5 > 4", ""},
      {false, 12, "ERROR STATION #12 > 4", ""},
      {true, 3, " 1", "130300120199"},
      {true, 12, " 1", "130300120199"},
  };
  // Connection 0 counts as station 1, and so does any connection here once the stand-alone marker
  // exists. Without the marker, a number above the count of 4 stops, shown two characters wide: "#
  // 5" but "#12".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connection);
    if (c.stand_alone)
      files().ReplaceText(kStandAloneMarker, "");
    else
      files().Remove(kStandAloneMarker);
    ctx.services.settings.station = c.connection;
    // The context outlives the case, so a station or device text left by the case before could
    // pass for this one's result.
    ctx.system.station.reset();
    ctx.system.text[8] = "";
    std::string stop = StopOf(kUtilitiesProgram);
    // The station column holds either the expected stop or the expected status text; after a stop
    // there is no station to look at.
    if (std::string(c.station).starts_with("ERROR")) {
      EXPECT_EQ(stop, c.station);
      continue;
    }
    EXPECT_EQ(stop, "");
    EXPECT_EQ(StationText(ThisStation(ctx.system)), c.station);
    EXPECT_EQ(ctx.system.text[8], c.devices);
  }
}

TEST_F(StartUpTest, AStationCountThatIsNoNumberIsQuotedEscapedAndCut) {
  // The count is quoted in the message, so control bytes must not reach the terminal raw. Each
  // becomes four characters such as \x1b, and 40 characters of the escaped text remain before the
  // three dots.
  WriteStationRecord(1, {"\x1b]0;root\x07\x1b[2J\x1b[HPassword: and on and on and on", "", ""});
  ctx.services.settings.station = 2;
  EXPECT_EQ(StopOf(kUtilitiesProgram),
            "ERROR STATION # 2 > \\x1b]0;root\\x07\\x1b[2J\\x1b[HPassword: an...");
}

TEST_F(StartUpTest, ADamagedFileTableNameDoesNotStopTheStartUp) {
  FileTable table = DefaultFileTable('C');
  // An asterisk cannot stand in a file name, and the next line empties another name. The start-up
  // loads the table without refusing either.
  table.fields[13][5] = "Qd*P1.Trn";
  table.fields[14][1] = "";
  files().ReplaceText("Qd1.Mas", FormatFileTable(table));
  files().ReplaceText("QdP11.Trn", "");
  EXPECT_EQ(StopOf(kPriceListProgram), "");
}

TEST_F(StartUpTest, ProgramsThatPrintSetUpTheStationsPrinter) {
  // Overwrites station 1's record; the blank before 11 must not keep the printer from being found.
  WriteStationRecord(2, {" 11", "0", "0", "0", "0", ""});
  struct Case {
    const ProgramIdentity& program;
    const char* bold_on;
  } cases[] = {{kUtilitiesProgram, "\x1b(s1B"}, {kMonthEndProgram, "\x1b(s1B"}, {kPriceListProgram, "\x1b(s1B"},
               {kCompanyProgram, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program.name);
    // Without this the company program, which sets up no printer, would still show the codes of
    // the case before it.
    ctx.printer = {};
    EXPECT_EQ(StopOf(c.program), "");
    EXPECT_EQ(ctx.printer.bold_on, c.bold_on);
  }
}

TEST_F(StartUpTest, ZipOfMoreThanFiveCharactersGetsAHyphen) {
  // Nine digits split after the fifth; five or four stay as they are.
  for (auto [zip, shown] : {std::pair{"123456789", "12345-6789"}, {"12345", "12345"}, {"1234", "1234"}}) {
    files().ReplaceText("QdB1.MAS", Company(zip));
    ASSERT_EQ(StopOf(kCompanyProgram), "");
    EXPECT_EQ(ctx.system.text[5], std::string("SPRINGFIELD  IL    ") + shown) << zip;
  }
}

TEST_F(StartUpTest, DatesFrom1986OnPassInAnyCentury) {
  struct Case {
    const char* date;
    bool passes;
  } cases[] = {{"12-31-1985", false}, {"01-01-1986", true}, {"06-15-1999", true},
               {"01-01-2000", true},  {"07-04-2085", true}, {"03-01-2126", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    station.clock.date = c.date;
    EXPECT_EQ(StopOf(kPriceListProgram).empty(), c.passes);
  }
}

TEST_F(StartUpTest, InvalidDateShowsTheDateAndStops) {
  station.clock.date = "12-31-1985";
  // The message joins the two screen texts with a colon, while the screen shows them apart on rows
  // 10 and 18.
  EXPECT_EQ(StopOf(kPriceListProgram), "Invalid System Date 12/31/85: Reenter The Date");
  EXPECT_EQ(ctx.screen.RowText(10), Row({{28, " Invalid System Date 12/31/85"}}));
  // The runs must add up to 80 columns: 27 before the text, 29 of reversed text starting at column
  // 28, and 24 after it.
  EXPECT_EQ(ctx.screen.RowAttributes(10), Runs({{0x02, 27}, {0x70, 29}, {0x02, 24}}));
  EXPECT_EQ(ctx.screen.RowText(18), Row(" Reenter The Date "));
  EXPECT_EQ(ctx.screen.RowAttributes(18), Runs({{0x70, 18}, {0x02, 62}}));
  for (int row : {1, 9, 11, 17, 19, 25}) EXPECT_EQ(ctx.screen.RowText(row), Row("")) << row;
  EXPECT_EQ(ctx.display.attribute, 0x0F);
}

TEST_F(StartUpTest, MissingStartUpFileIsNamedAndStops) {
  // Files are removed one after another and not put back, so each round must name the newest gap.
  // This pins the order of the checks: Qd1.Mas before Qd2.Mas before QdB1.MAS.
  for (const char* name : {"QdB1.MAS", "Qd2.Mas", "Qd1.Mas"}) {
    files().Remove(name);
    // Marks each row, so that a row the stop fails to clear shows up below.
    for (int row = 1; row <= platform::kRows; ++row) ctx.screen.At(row, 1) = {'#', 0x70};
    EXPECT_EQ(StopOf(kMonthEndProgram), std::string("File ") + name + " Not Found");
    for (int row = 1; row <= platform::kRows; ++row)
      EXPECT_EQ(ctx.screen.RowText(row), row == 10 ? Row({{10, std::string("File ") + name + " Not Found"}}) : Row(""))
          << name << " row " << row;
    EXPECT_TRUE(station.starter.started.empty());
  }
}

// An emptied or damaged station file holds no count: the advice names the
// file and record rather than blaming the number of stations.
TEST_F(StartUpTest, AStationFileWithoutACountIsNamedInTheAdvice) {
  for (const char* count : {"", " ", "x4"}) {
    SCOPED_TRACE(count);
    Install();
    WriteStationRecord(1, {count, "", ""});
    // A station above 1 forces the comparison with the count, which cannot be read as a number
    // here.
    ctx.services.settings.station = 2;
    EXPECT_EQ(AdviceOf(kUtilitiesProgram),
              "record 1 of Qd2.Mas holds no number of stations: allow more with qor-setup --stations N DIR (DIR: "
              "this installation's directory)");
  }
}

// The screen shows the message alone; standard error says what to do.
TEST_F(StartUpTest, AStopSaysWhatToDoOnStandardError) {
  // Expected whenever Qd1.Mas is missing, even for the file set-up program, whose start-up does
  // not need that file. If only a later file is missing, the advice is empty.
  constexpr const char* kNoInstallation =
      "the current directory is not an installation: cd into one, or make one with qor-setup DIR";
  struct Case {
    std::initializer_list<const char*> missing;
    int stations;
    int connection;
    const ProgramIdentity* program;
    const char* advice;
  } cases[] = {
      {{"Qd1.Mas"}, 4, 1, &kMonthEndProgram, kNoInstallation},
      {{"Qd1.Mas", "Qd2.Mas", "Qd3.Mas", "QdB1.MAS"}, 4, 1, &kFileSetupProgram, kNoInstallation},
      {{"Qd2.Mas"}, 4, 1, &kMonthEndProgram, ""},
      {{"Qd3.Mas"}, 4, 1, &kFileSetupProgram, ""},
      {{}, 4, 5, &kPriceListProgram,
       "this installation has 4 stations: give each station a QOR_STATION from 1 to 4, or allow more with "
       "qor-setup --stations N DIR (DIR: this installation's directory)"},
      {{}, 1, 2, &kCompanyProgram,
       "this installation has 1 station: give each station a QOR_STATION from 1 to 1, or allow more with "
       "qor-setup --stations N DIR (DIR: this installation's directory)"},
      {{}, 4, 25, &kPriceListProgram, "stations are numbered 1 to 20: give each station a QOR_STATION from 1 to 4"},
      {{}, 0, 1, &kUtilitiesProgram,
       "this installation allows no station: allow more with qor-setup --stations N DIR (DIR: this installation's "
       "directory)"},
  };
  // Connection 5 of 4 is told how to allow more stations, but connection 25 is not, since no count
  // above 20 could admit it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.advice);
    Install();
    // The count goes in before the files are removed; opening Qd2.Mas for writing afterwards could
    // create it again and undo the case.
    WriteStationRecord(1, {std::to_string(c.stations).c_str(), "", ""});
    for (const char* name : c.missing) files().Remove(name);
    ctx.services.settings.station = c.connection;
    EXPECT_EQ(AdviceOf(*c.program), c.advice);
  }
}

// What the installation lets a program hold, as another program or a
// restore leaves it.
struct RefusingHold : platform::InstallationHold {
  // Makes Enter refuse, as it would during a restore.
  bool restoring = false;
  // The station that HoldStation refuses; 0 refuses none, as stations start at 1.
  int busy_station = 0;
  std::vector<int> held;
  bool Enter() override { return !restoring; }
  bool HoldStation(StationNumber station) override {
    // Notes the request before answering, so refused stations are listed too.
    held.push_back(station.number);
    return station.number != busy_station;
  }
};

TEST_F(StartUpTest, AProgramStopsWhileARestoreWritesOrAnotherRunsAsItsStation) {
  struct Case {
    const ProgramIdentity* program;
    bool restoring;
    int busy_station;
    int connection;
    const char* stop;
  } cases[] = {
      {&kPriceListProgram, true, 0, 2, "A restore is replacing the files of this installation"},
      {&kFileSetupProgram, true, 0, 2, "A restore is replacing the files of this installation"},
      {&kPriceListProgram, false, 2, 2, "Station 2 is in use: another program runs as station 2"},
      {&kUtilitiesProgram, false, 1, 0, "Station 1 is in use: another program runs as station 1"},
      {&kPriceListProgram, false, 3, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stop);
    RefusingHold hold;
    hold.restoring = c.restoring;
    hold.busy_station = c.busy_station;
    ctx.services.settings.station = c.connection;
    std::string stop;
    // Calls StartUp directly because StopOf uses the form without a hold.
    try {
      StartUp(ctx, *c.program, hold);
    } catch (const FatalStop& stopped) {
      stop = stopped.what();
    }
    EXPECT_EQ(stop, c.stop);
    if (*c.stop) {
      EXPECT_EQ(ctx.screen.RowText(10), Row({{10, c.stop}}));
    }
    // Exactly one station must have been asked for, even where it was refused; connection 0 asks
    // for station 1. A restore stops the program earlier, and programs without the common start-up
    // are left out.
    if (!c.restoring && c.program->common_start_up) {
      EXPECT_EQ(hold.held, std::vector<int>{c.connection ? c.connection : 1});
    }
  }
}

// A directory that is no installation gets no lock file of the programs.
TEST_F(StartUpTest, ADirectoryWithoutAFileTableIsNotEntered) {
  files().Remove("Qd1.Mas");
  struct NotEntered : platform::FreeInstallation {
    bool Enter() override {
      // Reports the failure without throwing, so the test still goes on to see whether StartUp
      // stops.
      ADD_FAILURE() << "entered";
      return true;
    }
  } hold;
  // The stop must come from the missing file table before Enter is called.
  EXPECT_THROW(StartUp(ctx, kMonthEndProgram, hold), FatalStop);
}

TEST_F(StartUpTest, ShortFilesReadAsEmptyFields) {
  files().ReplaceText("QdB1.MAS", "\"7\",\"ACME\"\r\n");
  files().ReplaceText("Qd1.Mas", "\"Customer Master\"\r\n");
  // Cuts the file to its first 64 bytes: the station count stays, but station 1's device record is
  // gone and its codes read as zeros.
  files().Bytes("Qd2.Mas").resize(64);
  EXPECT_EQ(StopOf(kUtilitiesProgram), "");
  EXPECT_EQ(ctx.system.text[1], "ACME");
  // With city, state and zip empty, the two and four separating blanks remain.
  EXPECT_EQ(ctx.system.text[5], "      ");
  EXPECT_EQ(ctx.system.text[8], "000000000000");
}

TEST_F(StartUpTest, DamagedStationRecordNamesTheFileAndRecord) {
  // The first byte is the length of the record's first text, and 90 cannot fit in 64 bytes. Unlike
  // a short file, this raises an error instead of reading as empty.
  files().Bytes("Qd2.Mas")[0] = 90;  // a text longer than its record
  try {
    StartUp(ctx, kPriceListProgram);
    FAIL() << "a damaged record went unnoticed";
  } catch (const Error& damaged) {
    EXPECT_NE(std::string(damaged.what()).find("Qd2.Mas"), std::string::npos) << damaged.what();
  }
}

// The file set-up program's own start-up takes the date for its title bar
// and checks nothing.
TEST_F(StartUpTest, FileSetupTakesOnlyTheDate) {
  // Qd3.Mas stays in place, since the key tables are still loaded by this program.
  files().Remove("Qd1.Mas");
  files().Remove("Qd2.Mas");
  files().Remove("QdB1.MAS");
  // The 1985 date, which stops the price list program, is accepted here and merely shortened to
  // two year digits.
  for (auto [date, shown] : {std::pair{"01-15-2026", "01/15/26"}, {"12-31-1985", "12/31/85"}}) {
    station.clock.date = date;
    EXPECT_EQ(StopOf(kFileSetupProgram), "") << date;
    EXPECT_EQ(ctx.system.start_date, shown);
  }
}

TEST_F(StartUpTest, EveryProgramLoadsTheKeyTablesOrStopsWithoutThem) {
  for (const ProgramIdentity* program :
       {&kUtilitiesProgram, &kMonthEndProgram, &kPriceListProgram, &kCompanyProgram, &kFileSetupProgram}) {
    // Otherwise tables loaded by the program before would satisfy the checks.
    ctx.input.key_tables.clear();
    EXPECT_EQ(StopOf(*program), "") << program->name;
    // Has to be an ASSERT: the next line indexes the second table.
    ASSERT_EQ(ctx.input.key_tables.size(), 2u) << program->name;
    EXPECT_EQ(ctx.input.key_tables[1][0].name, "CR") << program->name;
  }
  files().Remove("Qd3.Mas");
  for (const ProgramIdentity* program : {&kPriceListProgram, &kFileSetupProgram}) {
    EXPECT_EQ(StopOf(*program), "File Qd3.Mas Not Found") << program->name;
    EXPECT_EQ(ctx.screen.RowText(10), Row({{10, "File Qd3.Mas Not Found"}})) << program->name;
  }
}

TEST_F(StartUpTest, HandOverNamesMenuAndOptionAndAMissingFileNamesNoJob) {
  // Set by hand because StartUp is not run here; the station number becomes the extension of the
  // hand-over file, TCALL.12.
  ctx.system.station = StationNumber{12};
  HandOver none = ReadHandOver(ctx);
  EXPECT_EQ(none.menu, 0);
  EXPECT_EQ(none.option, 0);
  EXPECT_FALSE(files().Exists("TCALL.12")) << "reading must not create the file";
  // The menu program's side of the exchange: one 128-byte record with the menu first and the
  // option second.
  files().OpenRandom("TCALL.12", 128, platform::Access::kReadWrite)
      ->Write(1, RecordWriter("TCALL.12", 1, 128).Integer(6).Integer(2).Bytes());
  HandOver job = ReadHandOver(ctx);
  EXPECT_EQ(job.menu, 6);
  EXPECT_EQ(job.option, 2);
}

TEST_F(StartUpTest, CommonEndingShowsStandByAndStartsTheMenu) {
  CommonEnding(ctx);
  EXPECT_EQ(ctx.screen.RowText(22), Row({{31, "Please Stand By..."}}));
  EXPECT_EQ(station.starter.started, std::vector<std::string>{"QMENU"});
  // The terminal's copy is compared apart from ctx.screen, since text can be in the screen buffer
  // without having been shown.
  EXPECT_EQ(station.terminal.shown.RowText(22), ctx.screen.RowText(22)) << "shown before the hand-over";
}

// A name the network layer finds no file name stops the program: the
// screen is cleared and the message printed at the cursor, in the current
// colour, and shown before the stop.
TEST_F(StartUpTest, AStopOnAFileNameClearsTheScreenAndPrintsAtTheCursor) {
  const std::string message = "Bad Length FCB Passed In >X";
  platform::FreeInstallation alone;
  try {
    RunProgramOn(ctx, kCompanyProgram, alone, [](Context& c) {
      // Text on another row, there to prove that the stop clears the screen.
      PrintAtColour(c, 20, 1, "left over", 1);
      PrintAtColour(c, 3, 5, "", 2);  // the cursor, and reverse as the current colour
      // Raises the stop from within the body, after the start-up has gone through.
      ClearSharedFile(c, "X");
    });
    ADD_FAILURE() << "did not stop";
  } catch (const FatalStop& stop) {
    EXPECT_EQ(stop.what(), message);
  }
  const int length = static_cast<int>(message.size());
  for (int row = 1; row <= platform::kRows; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(ctx.screen.RowText(row), row == 3 ? Row({{5, message}}) : Row(""));
    // The message is 27 characters long, so row 3 has 4 blanks, 27 reversed columns and 49 blanks,
    // 80 in all.
    EXPECT_EQ(ctx.screen.RowAttributes(row),
              row == 3 ? Runs({{kBlankAttribute, 4}, {0x70, length}, {kBlankAttribute, 76 - length}})
                       : Runs({{kBlankAttribute, 80}}));
  }
  EXPECT_EQ(station.terminal.shown, ctx.screen) << "the message must be shown before the stop";
  EXPECT_TRUE(station.starter.started.empty()) << "a stop starts no menu";
}

// A program started without a terminal, or with a setting it cannot use,
// runs nothing and says why in one line.
TEST(RunProgram, WithoutATerminalOrWithABadSettingSaysWhyAndStops) {
  // The bad settings are reported although the child has no terminal either, so the setting is
  // checked first.
  struct Case {
    const char* station;  // QOR_STATION
    const char* message;
  } cases[] = {
      {"2", "QPRICE: This program needs a terminal: standard input and output must both be a terminal\n"},
      {"x", "QPRICE: QOR_STATION must be a station number from 1 to 250, not \"x\"\n"},
      {"\x1b[2J", "QPRICE: QOR_STATION must be a station number from 1 to 250, not \"\\x1b[2J\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.station);
    int error_pipe[2];
    ASSERT_EQ(pipe(error_pipe), 0);
    // RunProgram builds the real services from descriptors and environment; a child process keeps
    // those changes out of the test runner.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // /dev/null can be opened and read but is not a terminal, which is what the first case
      // needs.
      int nothing = open("/dev/null", O_RDWR);
      dup2(nothing, STDIN_FILENO);
      dup2(nothing, STDOUT_FILENO);
      dup2(error_pipe[1], STDERR_FILENO);
      setenv("QOR_STATION", c.station, 1);
      bool ran = false;
      int status = RunProgram(kPriceListProgram, [&](Context&) { ran = true; });
      // Status 99 betrays a body that ran. _exit leaves without running the test runner's exit
      // handlers a second time in the child.
      _exit(ran ? 99 : status);
    }
    // While the parent keeps its own write end open, the read loop below would never see the end
    // of the pipe.
    close(error_pipe[1]);
    std::string error;
    char buffer[256];
    for (ssize_t got; (got = read(error_pipe[0], buffer, sizeof buffer)) > 0;) error.append(buffer, got);
    close(error_pipe[0]);
    int status = 0;
    // Comes after the pipe is drained, so the child cannot hang on a full pipe while the parent
    // waits for it.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(error, c.message);
  }
}

// A department save killed between its two records left the journal of
// station 1: the start-up completes the save before anything reads the
// department file, and says so until Esc.
TEST_F(StartUpTest, CompletesAnUnfinishedSaveOfTheStationAndSaysSo) {
  const std::string old_bytes = RecordWriter("QdP11.Trn", 1, 128).Text("").Text("OLD DEPT").Bytes();
  const std::string new_bytes = RecordWriter("QdP11.Trn", 1, 128).Text("").Text("NEW DEPT").Bytes();
  auto departments = files().OpenRandom("QdP11.Trn", 128, platform::Access::kReadWrite);
  // Record 4 already has the new bytes and record 20 still the old ones, the state between the two
  // writes.
  departments->Write(4, new_bytes);
  departments->Write(20, old_bytes);
  // Each entry gives file, record length, record number, old bytes and new bytes, so the start-up
  // can tell what is still to be written.
  files().ReplaceText("QJOURNAL.1", EncodeJournal({{"CQDP11   TRN0400"},
                                                   {{"C:QdP11.Trn", 128, 4, old_bytes, new_bytes},
                                                    {"C:QdP11.Trn", 128, 20, old_bytes, new_bytes}}}));

  EXPECT_THROW(StartUp(ctx, kPriceListProgram), platform::KeyboardScriptExhausted) << "waits for Esc on the message";
  // Both records of the save are counted, although record 4 was already in place.
  EXPECT_EQ(station.terminal.shown.RowText(22), Row({{21, " Unfinished save completed: 2 records "}}));
  EXPECT_EQ(station.terminal.shown.RowText(25), Row("Press  <Esc>   _"));
  EXPECT_EQ(Hex(departments->Read(4)), Hex(new_bytes));
  EXPECT_EQ(Hex(departments->Read(20)), Hex(new_bytes));
  // The journal is gone even though Esc was never pressed: the save is finished and cleared before
  // the message waits.
  EXPECT_EQ(ReadStationJournal(files(), StationNumber{1}).state, StationJournal::State::kNone) << "cleared";

  station.keyboard.Type("{ESC}");
  EXPECT_EQ(StopOf(kPriceListProgram), "") << "no journal is left to wait on";
}

TEST_F(StartUpTest, NamesADamagedJournalLeavesItAndGoesOn) {
  std::string journal = EncodeJournal({{}, {{"C:QdP11.Trn", 4, 4, "abcd", "efgh"}}});
  // One flipped bit is enough to break the checksum, and nothing in the journal may then be
  // written to the files.
  journal.back() ^= 0x01;
  files().ReplaceText("QJOURNAL.1", journal);
  EXPECT_THROW(StartUp(ctx, kPriceListProgram), platform::KeyboardScriptExhausted) << "waits for Esc on the message";
  EXPECT_EQ(station.terminal.shown.RowText(22),
            Row("Journal QJOURNAL.1 is damaged: its checksum does not match; move it out of the"));
  EXPECT_EQ(station.terminal.shown.RowText(23), Row("directory, then check and redo the last save of station 1"));
  EXPECT_EQ(files().ReadText("QJOURNAL.1"), journal);
  // The department file does not exist beforehand, so its absence shows that no entry was applied.
  EXPECT_FALSE(files().Exists("QdP11.Trn"));

  station.keyboard.Type("{ESC}");
  EXPECT_EQ(StopOf(kPriceListProgram), "") << "the journal is named again, and Esc goes on";
  EXPECT_EQ(files().ReadText("QJOURNAL.1"), journal);
}

// The save ran with QOR_DRIVE_D set, this start without: starting again
// changes nothing until the drive is set, and the message says so.
TEST_F(StartUpTest, NamesTheDriveSettingAJournalNeeds) {
  // This journal is intact, unlike the damaged one above; what is missing is the drive its entry
  // writes to.
  const std::string journal = EncodeJournal({{"DQDP1    MAS0300"}, {{"D:QdP1.Mas", 4, 3, "abcd", "efgh"}}});
  files().ReplaceText("QJOURNAL.1", journal);
  files().Unmap('D');
  EXPECT_THROW(StartUp(ctx, kPriceListProgram), platform::KeyboardScriptExhausted) << "waits for Esc on the message";
  EXPECT_EQ(station.terminal.shown.RowText(22),
            Row("Journal QJOURNAL.1 writes D:QdP1.Mas, and drive D is not mapped; set QOR_DRIVE_D"));
  EXPECT_EQ(station.terminal.shown.RowText(23), Row("as when the save was made, then start the program again"));
  // The journal must survive unchanged, as it holds what a later start with the drive set needs to
  // complete the save.
  EXPECT_EQ(files().ReadText("QJOURNAL.1"), journal);
}

}  // namespace
}  // namespace qor
