#include "records/stations.h"

#include <gtest/gtest.h>

#include "base/hex_for_tests.h"
#include "base/record.h"

namespace qor {
namespace {

// The examples of docs/formats.md: three stations with both passwords set,
// and station 2 with an IBM printer, a wand on COM2 and an item kept.
TEST(StationFile, TheDocumentedExamplesReadAndWriteBack) {
  const StationCountRecord count{"3", "BOSS", "AUDIT"};
  const std::string count_bytes = FromHex("01 33 04 42 4F 53 53 05 41 55 44 49 54", 64);
  EXPECT_EQ(DecodeStationCountRecord(count_bytes), count);
  EXPECT_EQ(Hex(EncodeStationCountRecord(count)), Hex(count_bytes));

  const StationDevicesRecord devices{{"9", "0", "21", "0", "0", "K"}};
  const std::string device_bytes = FromHex("01 39 01 30 02 32 31 01 30 01 30 01 4B", 64);
  EXPECT_EQ(DecodeStationDevicesRecord(device_bytes, StationNumber{2}), devices);
  EXPECT_EQ(Hex(EncodeStationDevicesRecord(devices, StationNumber{2})), Hex(device_bytes));
}

// The password save and a device choice change one item of a record; the
// other items and the bytes after the last stay as stored.
TEST(StationFile, ChangingOneItemKeepsEveryOtherByteAsStored) {
  StationCountRecord count = DecodeStationCountRecord(FromHex("01 33 04 42 4F 53 53 05 41 55 44 49 54 EE FF", 64));
  count.manager_password = "CHIEF";
  EXPECT_EQ(Hex(EncodeStationCountRecord(count)), Hex(FromHex("01 33 05 43 48 49 45 46 05 41 55 44 49 54 EE FF", 64)));

  StationDevicesRecord devices =
      DecodeStationDevicesRecord(FromHex("01 39 02 30 30 02 32 31 01 30 01 30 01 4B 0A 0B", 64), StationNumber{2});
  devices.item[2] = "22";
  EXPECT_EQ(Hex(EncodeStationDevicesRecord(devices, StationNumber{2})),
            Hex(FromHex("01 39 02 30 30 02 32 32 01 30 01 30 01 4B 0A 0B", 64)));
}

TEST(StationFile, DamageAndOverflowNameTheStationsRecord) {
  std::string damaged(64, '\0');
  damaged[0] = 70;  // a text running past the record
  try {
    DecodeStationDevicesRecord(damaged, StationNumber{4});
    FAIL() << "a damaged record was decoded";
  } catch (const DamagedRecord& e) {
    EXPECT_NE(std::string(e.what()).find("Damaged record 5 of Qd2.Mas"), std::string::npos) << e.what();
  }
  try {
    EncodeStationCountRecord({"3", std::string(40, 'M'), std::string(40, 'C')});
    FAIL() << "a record of more than 64 bytes was made";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot write record 1 of Qd2.Mas"), std::string::npos) << e.what();
  }
}

// A connection above 20 claims its own number, which the start-up then
// refuses as a station the installation does not count: it never runs as
// station 1 beside the real one.
TEST(StationNumber, AConnectionNamesItsStationUnlessItStandsAlone) {
  struct Case {
    int connection;
    bool stand_alone;
    int station;
  } cases[] = {{1, false, 1}, {3, false, 3}, {20, false, 20}, {0, false, 1},
               {21, false, 21}, {250, false, 250}, {-1, false, 1}, {3, true, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(StationNumberFor(c.connection, c.stand_alone).number, c.station) << c.connection << " " << c.stand_alone;
}

// The one rule of the programs and the tools; the stored count is shown
// quoted, so a control byte in record 1 never reaches the terminal raw.
TEST(StationNumber, AStationPastTheCountOrPastTwentyIsNotCounted) {
  struct Case {
    int station;
    const char* stations;
    const char* stop;  // nullptr: counted
  } cases[] = {
      {1, "1", nullptr},
      {3, "3", nullptr},
      {2, " 3", nullptr},
      {20, "25", nullptr},
      {2, "1", "ERROR STATION # 2 > 1"},
      {21, "25", "ERROR STATION #21 > 25"},
      {1, "", "ERROR STATION # 1 > "},
      {1, "x", "ERROR STATION # 1 > x"},
      {2, "1\x1b[2J", "ERROR STATION # 2 > 1\\x1b[2J"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stations);
    const std::optional<std::string> stop = StationNotCounted(StationNumber{c.station}, c.stations);
    if (c.stop)
      EXPECT_EQ(stop, std::optional<std::string>(c.stop));
    else
      EXPECT_EQ(stop, std::nullopt);
  }
}

TEST(PeripheralFile, RecordOneAndEachStationsRecordReadBack) {
  platform::MemoryFileSystem files;
  PeripheralFile file(files, platform::Access::kReadWrite);
  file.WriteCount({"2", "", ""});
  file.WriteDevices(StationNumber{2}, {{"13", "0", "0", "0", "0", ""}});
  EXPECT_EQ(files.Bytes("Qd2.Mas").size(), 3u * 64);
  EXPECT_EQ(file.ReadCount().stations, "2");
  EXPECT_EQ(file.ReadDevices(StationNumber{2}).item[0], "13");
  EXPECT_EQ(file.ReadDevices(StationNumber{1}), StationDevicesRecord{})
      << "a station never written has every code empty";
  EXPECT_EQ(file.ReadDevices(StationNumber{9}), StationDevicesRecord{}) << "past the end";
}

}  // namespace
}  // namespace qor
