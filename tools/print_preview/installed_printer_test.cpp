/*
 * Checks, on files in memory, which station's record supplies the printer type and what the error
 * says when there is no station file.
 */
#include "tools/print_preview/installed_printer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/record.h"

namespace qor::preview {
namespace {

void WriteStation(platform::MemoryFileSystem& files, long record, const char* printer) {
  RecordWriter writer("Qd2.Mas", record, 64);
  writer.Text(printer).Text("0").Text("21").Text("0").Text("0").Text("");
  files.OpenRandom("Qd2.Mas", 64, platform::Access::kReadWrite)->Write(record, writer.Bytes());
}

TEST(InstalledPrinterType, IsPortOneOfThisStationsRecord) {
  // Station n has record n + 1, so connection 3 reads record 4 and gives 11. Connections 0 and 21
  // and the stand-alone marker all lead to station 1, whose record 2 gives 9. Connection 5 would
  // need record 6, which was never written, and gives 0.
  struct Case {
    const char* name;
    int connection;
    bool stand_alone;
    int type;
  } cases[] = {
      {"station 3 of the network", 3, false, 11}, {"no network", 0, false, 9},
      {"connection above 20", 21, false, 9},      {"stand-alone marker", 3, true, 9},
      {"leading zero and blanks", 4, false, 7},   {"station without a record", 5, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryFileSystem files;
    WriteStation(files, 2, "9");
    WriteStation(files, 4, "11");
    WriteStation(files, 5, " 07 ");
    // The marker counts by existing; its content is empty.
    if (c.stand_alone) files.ReplaceText("Qd5.Mas", "");
    EXPECT_EQ(InstalledPrinterType(files, c.connection), c.type);
  }
}

TEST(InstalledPrinterType, WithoutAnInstallationAsksForTheCode) {
  platform::MemoryFileSystem files;
  try {
    InstalledPrinterType(files, 0);
    FAIL() << "no Qd2.Mas, yet a printer";
  } catch (const platform::Error& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("Qd2.Mas"));
    EXPECT_THAT(e.what(), ::testing::HasSubstr("--printer"));
  }
}

}  // namespace
}  // namespace qor::preview
