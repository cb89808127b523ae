/*
 * Checks the installation code from the bytes up: what each fresh file holds, whether the programs
 * start on it, how the station count is raised, and what is left behind when writing fails or is
 * refused. All of it runs on in-memory files and locks, so a test can compare whole files, hold a
 * lock as another station would, or make one chosen write fail. Expected records are written out
 * as hex or built with RecordWriter, and a text in them is a length byte followed by its
 * characters. The refusal tests compare the files before and after, since an error must leave them
 * as they were.
 */
#include "tools/setup/installation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "base/record.h"
#include "base/sequential.h"
#include "context/fake_station.h"
#include "base/hex_for_tests.h"
#include "filetable/file_table.h"
#include "platform/faulty_files.h"
#include "frame/startup.h"
#include "records/catalogue.h"
#include "records/company.h"
#include "records/stations.h"
#include "programs/company/company_form.h"
#include "tools/setup/demo_shop.h"
#include "screen/keys.h"

namespace qor {
namespace {

// Hex of the bytes followed by zeros up to the length.
std::string HexPadded(std::string bytes, std::size_t length) {
  // A literal passed in ends at its first zero byte when it becomes a string; the padding puts
  // those zeros back. A string longer than the length would be cut.
  bytes.resize(length, '\0');
  return Hex(bytes);
}

class FreshInstallationTest : public ::testing::Test {
 protected:
  // The station is complete before this body runs, so files() can be used here.
  FreshInstallationTest() { WriteInstallation(files(), FreshInstallation()); }
  platform::MemoryFileSystem& files() { return station.files; }

  FakeStation station;
};

TEST_F(FreshInstallationTest, StationFileHasOneStationWithAStandardPrinterAndNoPasswords) {
  const std::string bytes = files().ReadText("Qd2.Mas");
  // Two records of 64 bytes: the count with its two passwords, then the devices of station 1.
  ASSERT_EQ(bytes.size(), 128u);
  // The literal is split after the length byte, because a digit right behind it would be read as
  // part of the hex escape.
  EXPECT_EQ(Hex(bytes.substr(0, 64)), HexPadded("\x01" "1" "\x00\x00", 64)) << "record 1: \"1\", \"\", \"\"";
  EXPECT_EQ(Hex(bytes.substr(64)), HexPadded("\x02" "13" "\x01" "0" "\x01" "0" "\x01" "0" "\x01" "0" "\x00", 64))
      << "record 2: printer 13, four serial ports 0, the sixth item empty";
}

TEST_F(FreshInstallationTest, EveryPasswordLevelIsZero) {
  EXPECT_EQ(files().ReadText("Qd4.Mas"), std::string(128, '\0'));
}

TEST_F(FreshInstallationTest, KeyTablesAreTheDefaultTen) {
  // The first line is the number of tables and the second the number of keys in each. They add up
  // to 13, the number of code and name pairs that follow. Table 4 has two keys, so it takes the
  // fourth and fifth pairs, UP and DOWN.
  EXPECT_EQ(files().ReadText("Qd3.Mas"),
            "10\r\n"
            "1,1,1,2,1,1,2,2,1,1\r\n"
            "\"27\",\"ESC\"\r\n\"43\",\"PLUS\"\r\n\"9\",\"TAB\"\r\n\"072\",\"UP\"\r\n\"080\",\"DOWN\"\r\n"
            "\"45\",\"HYPHEN\"\r\n\"42\",\"STAR\"\r\n\"075\",\"LFT\"\r\n\"077\",\"RHT\"\r\n"
            "\"073\",\"PGUP\"\r\n\"081\",\"PGDN\"\r\n\"32\",\"SPCBR\"\r\n\"13\",\"CR\"\r\n");
}

TEST_F(FreshInstallationTest, KeyTablesLoadAndNameEveryKeyInItsTable) {
  Context& ctx = station.context;
  LoadKeyTables(ctx, "Qd3.Mas");
  // The lookups below go up to table 10, so the test stops here if fewer were loaded.
  ASSERT_EQ(ctx.input.key_tables.size(), 10u);
  // The same thirteen keys as in the file, each with the table its place in the list puts it in.
  // The codes keep their leading zeros, as in 072.
  struct Case {
    int table;
    const char* code;
    const char* name;
  } cases[] = {{1, "27", "ESC"},  {2, "43", "PLUS"},   {3, "9", "TAB"},   {4, "072", "UP"},  {4, "080", "DOWN"},
               {5, "45", "HYPHEN"}, {6, "42", "STAR"}, {7, "075", "LFT"}, {7, "077", "RHT"}, {8, "073", "PGUP"},
               {8, "081", "PGDN"}, {9, "32", "SPCBR"}, {10, "13", "CR"}};
  for (const Case& c : cases) EXPECT_EQ(LookupKey(ctx, c.code, c.table), c.name) << c.code << " in table " << c.table;
}

TEST_F(FreshInstallationTest, FileTableIsTheDefaultOnDriveC) {
  FileTable table = ParseFileTable(files().ReadText("Qd1.Mas"), true);
  EXPECT_EQ(table.fields, DefaultFileTable('C').fields);
}

TEST_F(FreshInstallationTest, CompanyFileHoldsTwentyOneBlankFieldsOfTheFormWidths) {
  SequentialReader company(files().ReadText("QdB1.MAS"), "QdB1.MAS");
  // A width of 0 marks a field that is stored empty, not as blanks.
  const std::size_t widths[] = {2, 24, 30, 30, 15, 2, 10, 12, 30, 30, 0, 0, 4, 4, 4, 0, 0, 0, 0, 0, 0};
  for (int field = 1; field <= 21; ++field) {
    auto item = company.Next();
    // Ends the test at a missing field, since the next line reads the item's value.
    ASSERT_TRUE(item.has_value()) << "field " << field;
    EXPECT_EQ(*item, std::string(widths[field - 1], ' ')) << "field " << field;
  }
  // Together with the loop this makes the number of fields exactly 21.
  EXPECT_TRUE(company.AtEnd());
  const std::string text = files().ReadText("QdB1.MAS");
  // The first line end is also the last two bytes of the file.
  EXPECT_EQ(text.find("\r\n"), text.size() - 2) << "one line";
}

TEST_F(FreshInstallationTest, DataFilesOfTheProgramsAreThereAndEmpty) {
  FileTable table = DefaultFileTable('C');
  for (int row : {file_row::kPriceList, file_row::kDepartments, file_row::kCashSales, file_row::kAccrualSales})
    EXPECT_EQ(files().Size(FileParameters(table, row).data), 0u) << "row " << row;
  EXPECT_EQ(files().Size("C:QdP0.Trn"), 0u) << "the price change file";

  // Each of the 40 slots is a text followed by an integer, and the reads must keep to that order.
  SequentialReader operators(files().ReadText(FileParameters(table, file_row::kOperators).data), "QdO1.Trn");
  for (int slot = 1; slot <= 40; ++slot) {
    EXPECT_EQ(operators.ReadText(), std::string(20, ' ')) << "slot " << slot;
    EXPECT_EQ(operators.ReadInteger(), 0) << "slot " << slot;
  }
  EXPECT_TRUE(operators.AtEnd());
}

// A file the installation tool makes that the catalogue does not know
// would be left out of the data checker's report and of every backup.
TEST(Installations, EveryFileTheyHoldHasItsRowInTheCatalogue) {
  const FileTable table = DefaultFileTable('C');
  // Keyed by the parsed DOS name with C as the default drive, so a difference in spelling between
  // the catalogue and an installation does not count as a missing row.
  std::map<std::string, const SharedFile*> catalogued;
  for (const SharedFile& file : Catalogue())
    if (const std::optional<PlacedFile> placed = Place(file, &table))
      catalogued[platform::ParseDosName(placed->name, 'C').Key()] = &file;
  // The demo installation is checked too, because PutFile adds a file under any name it does not
  // find.
  for (const auto& [kind, installation] : {std::pair{"fresh", FreshInstallation()}, {"demo", DemoInstallation()}})
    for (const InstallationFile& file : installation)
      EXPECT_EQ(catalogued.count(platform::ParseDosName(file.name, 'C').Key()), 1u)
          << file.name << " of the " << kind << " installation has no row in the catalogue";
}

TEST_F(FreshInstallationTest, HasAnEmptyFolderForTheMonthsKept) {
  // Asking for the folder must succeed first; the next check is that no month is in it yet.
  EXPECT_NO_THROW(files().Folder("HISTORY"));
  EXPECT_TRUE(files().Folders("HISTORY").empty());
}

TEST_F(FreshInstallationTest, EveryProgramStartsOnIt) {
  for (const ProgramIdentity* program :
       {&kUtilitiesProgram, &kMonthEndProgram, &kPriceListProgram, &kCompanyProgram, &kFileSetupProgram}) {
    // Every program gets its own station, as an installation cannot be written over another.
    FakeStation run;
    WriteInstallation(run.files, FreshInstallation());
    EXPECT_NO_THROW(StartUp(run.context, *program)) << program->name;
    // The texts are compared only for programs that go through the common start-up.
    if (program->common_start_up) {
      EXPECT_EQ(run.context.system.text[6], "1") << program->name;
      // Printer 13 of the standard record, then the five other devices as 00.
      EXPECT_EQ(run.context.system.text[8], "130000000000") << program->name;
      EXPECT_EQ(run.context.system.text[10], "") << program->name;
      EXPECT_EQ(run.context.system.text[11], "") << program->name;
    }
  }
}

// What the company form shows of the file and saves back unchanged is
// the file itself: every field already has the form's width.
TEST(CompanyFile, ComesBackFromTheCompanyFormByteForByte) {
  for (const Installation& installation : {FreshInstallation(), DemoInstallation()}) {
    FakeStation station;
    WriteInstallation(station.files, installation);
    const std::string file = station.files.ReadText("QdB1.MAS");
    CompanyFields fields = ParseCompanyFile(file);
    // The fields go into the form's grid and are taken out again with no key pressed, so a
    // difference in the result comes from the widths or the formatting.
    BuildCompanyForm(station.context.grid, fields);
    CompanyFields saved;
    TakeCompanyForm(station.context.grid, saved);
    // These eight are carried over from the parsed file; the other thirteen come from the form.
    for (int field : {11, 12, 16, 17, 18, 19, 20, 21}) saved.field[field] = fields.field[field];
    EXPECT_EQ(FormatCompanyFile(saved), file);
  }
}

TEST(StationFile, HasARecordForEveryStation) {
  const std::string bytes = StationFile(3);
  ASSERT_EQ(bytes.size(), 4u * 64);
  // A text of one character, the digit 3, and then two empty texts for the passwords.
  EXPECT_EQ(Hex(bytes.substr(0, 4)), "01 33 00 00");
  for (long station = 1; station <= 3; ++station)
    EXPECT_EQ(bytes.substr(station * 64, 64), bytes.substr(64, 64)) << "station " << station;
}

class RaiseStationCountTest : public ::testing::Test {
 protected:
  RaiseStationCountTest() {
    // Four records: a count of 2 with two passwords, station 1 with devices, station 2 all zero,
    // and station 3, which lies above the count but still holds devices. Raising the count thus
    // meets both an old record and a missing one.
    stations = RecordWriter(kStationFileName, 1, 64).Text("2").Text("MGR").Text("COMP").Bytes() +
               RecordWriter(kStationFileName, 2, 64).Text("07").Text("11").Bytes() +
               std::string(64, '\0') +
               // a record above the count, left from the time the shop had more stations
               RecordWriter(kStationFileName, 4, 64).Text("9").Text("21").Bytes();
  }
  int Raise(int count) { return RaiseStationCount(files, locks, count); }

  platform::MemoryFileSystem files;
  // Refers to the bytes of the file itself, so a test can arrange the file and see what was
  // written without going through the record classes. It must follow the file system it is taken
  // from.
  std::string& stations = files.Bytes(kStationFileName);
  platform::LockTable table;
  // Other lock holders in the tests are built on the same table, which is what makes them compete
  // with this one.
  platform::MemoryRecordLocks locks{table};
  // The devices record alone, without the count record before it.
  const std::string standard = StationFile(1).substr(64);
};

TEST_F(RaiseStationCountTest, AddsStandardStationsAndKeepsEveryOtherRecordByteForByte) {
  const std::string before = stations;
  // The result is the count before the change. Stations 3 and 4 are added, and only station 4
  // needs a new record.
  EXPECT_EQ(Raise(4), 2);
  ASSERT_EQ(stations.size(), 5u * 64);
  EXPECT_EQ(stations.substr(0, 64), RecordWriter(kStationFileName, 1, 64).Text("4").Text("MGR").Text("COMP").Bytes())
      << "the count changes, the passwords stay";
  // Station 2 is all zero and stays so: only stations above the old count are looked at.
  EXPECT_EQ(stations.substr(64, 128), before.substr(64, 128)) << "stations 1 and 2 as they were, the empty one too";
  EXPECT_EQ(stations.substr(192, 64), before.substr(192, 64)) << "a record that holds devices keeps them";
  EXPECT_EQ(stations.substr(256, 64), standard) << "station 4 is new";
  EXPECT_TRUE(locks.Logged().empty());
  // Another owner can take record 1 only when nobody holds it any more.
  EXPECT_TRUE(table.TryTake("CQD2     MAS0100", this)) << "the lock is released";
}

// Bytes after the items, as another program may leave them: raising the
// count changes the count, and an added station's empty record gets the
// standard devices before them.
TEST_F(RaiseStationCountTest, KeepsTheBytesItDoesNotChangeAsStored) {
  // The items are 2, MGR and COMP; EE FF lie behind them and belong to no item.
  stations.replace(0, 64, FromHex("01 32 03 4D 47 52 04 43 4F 4D 50 EE FF", 64));
  // Six empty texts take six bytes, and 7A follows them. The record still counts as empty, because
  // bytes after the items are not compared.
  stations += FromHex("00 00 00 00 00 00 7A", 64);  // station 4's
  EXPECT_EQ(Raise(4), 2);
  EXPECT_EQ(Hex(stations.substr(0, 64)), Hex(FromHex("01 34 03 4D 47 52 04 43 4F 4D 50 EE FF", 64)));
  ASSERT_EQ(Hex(standard.substr(0, 13)), "02 31 33 01 30 01 30 01 30 01 30 00 00");
  // The standard items take twelve bytes instead of six, so 7A moves from the seventh byte to the
  // thirteenth. A plain copy of the standard record would have a zero there, as the line above
  // makes sure.
  EXPECT_EQ(Hex(stations.substr(256, 64)), Hex(FromHex("02 31 33 01 30 01 30 01 30 01 30 00 7A", 64)));
}

// A password save holds the save lock of record 1 for the moment it
// writes the record: the count waits for it, and then goes over the record
// as that save left it. A device job holds record 1 itself: the count is
// refused then (RefusesAndChangesNothing).
TEST_F(RaiseStationCountTest, WaitsForAPasswordSaveAndKeepsItsPasswords) {
  platform::MemoryRecordLocks password_save(table);
  // The save lock of record 1. Its name differs from the lock of the record itself, which ends in
  // 0100, so RaiseStationCount gets the first lock at once and waits at the second.
  password_save.Log(platform::RecordLockKey::FromName("CQD2     MAS0000"));
  ASSERT_TRUE(password_save.LockAll(false));
  std::thread saver([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Written before the lock is released, so a count that waits properly reads NEW and not MGR.
    // The pause gives Raise time to reach the lock first.
    stations.replace(0, 64, RecordWriter(kStationFileName, 1, 64).Text("2").Text("NEW").Text("COMP").Bytes());
    password_save.ClearAll();
  });
  EXPECT_EQ(Raise(3), 2);
  // The thread must be joined before it goes out of scope, and before the file is compared.
  saver.join();
  // A count read before the wait would have brought MGR back.
  EXPECT_EQ(Hex(stations.substr(0, 64)),
            Hex(RecordWriter(kStationFileName, 1, 64).Text("3").Text("NEW").Text("COMP").Bytes()));
  EXPECT_TRUE(locks.Logged().empty());
}

TEST_F(RaiseStationCountTest, TheSameCountChangesNothing) {
  const std::string before = stations;
  // RaiseStationCount returns before its first write when the counts are equal.
  EXPECT_EQ(Raise(2), 2);
  EXPECT_EQ(stations, before);
}

TEST_F(RaiseStationCountTest, RefusesAndChangesNothing) {
  const std::string before = stations;
  platform::MemoryRecordLocks other_station(table);
  // The cases run in this order and build on each other: the second takes a lock that the third
  // has to give back.
  struct Case {
    const char* what;
    int count;
    std::function<void()> arrange;
    const char* says;
  } cases[] = {
      {"lowering", 1, [] {}, "never lowered (1 asked for)"},
      {"another station holds record 1", 3,
       [&] {
         other_station.Log(platform::RecordLockKey::FromName("CQD2     MAS0100"));
         ASSERT_TRUE(other_station.LockAll(false));
       },
       "Qd2.Mas is locked by another station"},
      {"the record of an added station is damaged", 5,
       [&] {
         // Without this the third case would be refused for the lock and never reach the damaged
         // record.
         other_station.ClearAll();
         // The file has four records, so this byte starts record 5. As a length byte it announces
         // 112 characters in a record of 64.
         stations += std::string(1, '\x70');  // station 4's record: a text running past the record
         // Fills up record 5 and adds an empty record 6 for station 5. Station 4 is read first, so
         // the error names record 5.
         stations.resize(6 * 64, '\0');
       },
       "record 5"},
  };
  for (const Case& c : cases) {
    c.arrange();
    // Taken after arranging, because the third case changes the file itself.
    const std::string arranged = stations;
    try {
      Raise(c.count);
      ADD_FAILURE() << c.what << ": not refused";
    } catch (const Error& refused) {
      EXPECT_NE(std::string(refused.what()).find(c.says), std::string::npos) << c.what << ": " << refused.what();
    }
    EXPECT_EQ(stations, arranged) << c.what;
    // The locks are cleared on the way out of an error too, and also when the first one could not
    // be had.
    EXPECT_TRUE(locks.Logged().empty()) << c.what;
  }
  // Across all three cases the four records of the start are untouched; the third case only added
  // behind them.
  EXPECT_EQ(stations.substr(0, before.size()), before.substr(0, before.size()));
}

TEST(CompanyFile, PadsAndCutsTheFormFieldsAndKeepsTheOthers) {
  std::vector<std::string> fields(21);
  fields[0] = "7";
  // The outer blanks go first and the cut to 24 characters comes after, so the text starts with A
  // and ends within TWENTY.
  fields[1] = "  A NAME LONGER THAN TWENTY-FOUR  ";
  fields[10] = " kept as given ";
  fields[12] = "800";
  SequentialReader company(CompanyFile(fields), "QdB1.MAS");
  EXPECT_EQ(company.ReadText(), "7 ");
  EXPECT_EQ(company.ReadText(), "A NAME LONGER THAN TWENT");
  // Passes over fields 3 to 10 to reach field 11, which is not a form field and keeps its blanks.
  for (int field = 3; field <= 10; ++field) company.ReadText();
  EXPECT_EQ(company.ReadText(), " kept as given ");
  company.ReadText();
  // Field 13 is four characters wide, so 800 gets one blank.
  EXPECT_EQ(company.ReadText(), "800 ");
}

TEST(WriteInstallation, AFailedWriteLeavesNoFileBehind) {
  const Installation installation = FreshInstallation();
  // Fails each write in turn, from the first, when nothing is there to remove, to the last, when
  // all the other files are.
  for (std::size_t failing = 1; failing <= installation.size(); ++failing) {
    platform::MemoryFileSystem memory;
    platform::FaultyFileSystem files(memory);
    files.FailCall(platform::FileCall::kReplaceText, static_cast<int>(failing));
    try {
      WriteInstallation(files, installation);
      ADD_FAILURE() << "write " << failing << " failed but the installation was reported made";
    } catch (const Error& error) {
      // Files are written in the order of the installation, so the failing write belongs to the
      // entry with that number. The error names that file and not one from the removal.
      const std::string name = platform::ParseDosName(installation[failing - 1].name, 'C').FileName();
      EXPECT_EQ(std::string(error.what()), "File " + name + " on drive C: cannot be written: No space left on device");
    }
    EXPECT_EQ(FirstExistingFile(files, installation), std::nullopt) << "write " << failing << " failed";
  }
  platform::MemoryFileSystem memory;
  platform::FaultyFileSystem files(memory);
  // The folder is made before the first file, so this failure must leave no files at all.
  files.FailCall(platform::FileCall::kFolder, 1);
  EXPECT_THROW(WriteInstallation(files, installation), Error) << "HISTORY not made";
  EXPECT_EQ(FirstExistingFile(files, installation), std::nullopt);
}

TEST(WriteInstallation, RefusesWhenAnyFileOfAnInstallationIsThere) {
  const Installation installation = FreshInstallation();
  // Each file takes its turn as the one already there. With the last of them, a check made file by
  // file while writing would already have written the others.
  for (const InstallationFile& present : installation) {
    platform::MemoryFileSystem files;
    files.ReplaceText(present.name, "kept");
    try {
      WriteInstallation(files, installation);
      ADD_FAILURE() << present.name << " is there but the installation was written";
    } catch (const Error& error) {
      EXPECT_NE(std::string(error.what()).find(present.name), std::string::npos) << error.what();
    }
    // The file that was there keeps its content; the loop after it makes sure that no other file
    // was added.
    EXPECT_EQ(files.ReadText(present.name), "kept");
    for (const InstallationFile& other : installation)
      EXPECT_EQ(files.Exists(other.name), other.name == present.name) << other.name;
  }
}

}  // namespace
}  // namespace qor
