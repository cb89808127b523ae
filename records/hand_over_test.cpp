/*
 * Checks the hand-over record against fixed bytes, the round trip through an in-memory file
 * system, and the message for a record too short to decode.
 */
#include "records/hand_over.h"

#include <gtest/gtest.h>

#include "base/hex_for_tests.h"
#include "base/record.h"

namespace qor {
namespace {

// The example of docs/formats.md: menu 6, option 2 (the operators).
TEST(HandOver, TheDocumentedExampleReadsAndWritesBack) {
  // Low byte first: 06 00 is menu 6 and 02 00 is option 2; FromHex fills up to 128 bytes.
  const std::string bytes = FromHex("06 00 02 00", 128);
  EXPECT_EQ(DecodeHandOverRecord(bytes, "TCALL.3"), (HandOver{6, 2}));
  EXPECT_EQ(Hex(EncodeHandOverRecord({6, 2}, "TCALL.3")), Hex(bytes));
}

TEST(HandOver, TheFileIsNamedByTheStationWithoutBlanks) {
  EXPECT_EQ(HandOverFileName(StationNumber{1}), "TCALL.1");
  EXPECT_EQ(HandOverFileName(StationNumber{12}), "TCALL.12");
}

TEST(HandOver, WrittenWholeAndReadBackAndAMissingFileNamesNoJob) {
  platform::MemoryFileSystem files;
  EXPECT_EQ(ReadHandOverFile(files, "TCALL.3"), HandOver{});
  EXPECT_FALSE(files.Exists("TCALL.3")) << "reading must not create the file";
  // 300 bytes are longer than one record, so a tail left over from the old content would show in
  // the comparison below.
  files.ReplaceText("TCALL.3", std::string(300, 'x'));
  WriteHandOverFile(files, "TCALL.3", {5, 3});
  EXPECT_EQ(Hex(files.Bytes("TCALL.3")), Hex(FromHex("05 00 03 00", 128))) << "the file is rewritten whole";
  EXPECT_EQ(ReadHandOverFile(files, "TCALL.3"), (HandOver{5, 3}));
}

TEST(HandOver, ADamagedRecordNamesTheFile) {
  try {
    // One byte is only half of the menu's 16-bit integer.
    DecodeHandOverRecord("\x06", "TCALL.4");
    FAIL() << "a one-byte record was decoded";
  } catch (const DamagedRecord& e) {
    EXPECT_NE(std::string(e.what()).find("Damaged record 1 of TCALL.4"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace qor
