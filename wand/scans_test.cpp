/*
 * Checks the pairing and the error texts of ScanResults on plain record lists, then the whole path
 * of ReadWandScans from raw bytes to outcome. The first part is a table of records and expected
 * results. The second uses a fixture with a fake set of serial ports and a scripted keyboard: a
 * test loads the device's incoming bytes, or its refusal, before it calls Read, and afterwards
 * looks at the upload and at how the port was opened.
 */
#include "wand/scans.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/serial.h"

namespace qor::wand {

// Stands outside the unnamed namespace, in that of ScanResult, because GoogleTest finds it by the
// argument's type. The quotation marks make the padding blanks visible in a failure message.
void PrintTo(const ScanResult& r, std::ostream* out) {
  *out << "{\"" << r.location << "\", \"" << r.ticket << "\", \"" << r.error << "\"}";
}

namespace {

struct Case {
  const char* name;
  ScanSequence sequence;
  std::vector<std::string> records;
  std::vector<ScanResult> results;
};

constexpr ScanSequence kPairs = ScanSequence::kBinTicket;
constexpr ScanSequence kTickets = ScanSequence::kTicketsOnly;

TEST(ScanResults, PairAndCheckEveryRecord) {
  // Expected texts carry their padding: "12A" becomes "   12A" in 6, and its error is "Bin? "
  // followed by those same 6 characters. The literal with \x1b is split in two because a hex
  // escape takes in every hex digit that follows and would swallow the 567.
  const Case cases[] = {
      {"two good pairs", kPairs, {"0012", "1234567K", "0013", "7654321M"},
       {{"    12", "1234567K", ""}, {"    13", "7654321M", ""}}},
      {"odd count: the last bin has no ticket", kPairs, {"0012", "1234567K", "0013"},
       {{"    12", "1234567K", ""}, {"    13", "       0", "Tk?       0"}}},
      {"one record", kPairs, {"5"}, {{"     5", "       0", "Tk?       0"}}},
      {"a bin not ending in a digit; its ticket untested", kPairs, {"12A", "1234567"},
       {{"   12A", " 1234567", "Bin?    12A"}}},
      {"a bin of letters reads 0", kPairs, {"ABC", "1234567K"}, {{"     0", "1234567K", "Bin?      0"}}},
      {"bin 0", kPairs, {"0", "1234567K"}, {{"     0", "1234567K", "Bin?      0"}}},
      {"bin 10000", kPairs, {"10000", "1234567K"}, {{" 10000", "1234567K", "Bin?  10000"}}},
      {"bin 9999", kPairs, {"9999", "1234567K"}, {{"  9999", "1234567K", ""}}},
      {"bin 1", kPairs, {"1", "1234567K"}, {{"     1", "1234567K", ""}}},
      {"bin with blanks around", kPairs, {"  42  ", "1234567K"}, {{"    42", "1234567K", ""}}},
      {"bin empty", kPairs, {"", "1234567K"}, {{"     0", "1234567K", "Bin?      0"}}},
      {"a long bad bin keeps its first 6", kPairs, {"1234567X", "1234567K"},
       {{"123456", "1234567K", "Bin? 123456"}}},
      {"ticket without letter", kPairs, {"12", "1234567"}, {{"    12", " 1234567", "Tk? 1234567"}}},
      {"lower-case final letter passes", kPairs, {"12", "1234567k"}, {{"    12", "1234567k", ""}}},
      {"ticket cut to 8", kPairs, {"12", "1234567KXYZ"}, {{"    12", "1234567K", ""}}},
      {"short ticket right-justified", kPairs, {"12", "42A"}, {{"    12", "     42A", ""}}},
      {"ticket reading 0", kPairs, {"12", "0000000A"}, {{"    12", "       0", "Tk?       0"}}},
      {"control bytes become ?", kPairs, {"1\a2", "123\x1b" "567K", "12", "123456\a"},
       {{"     1", "123?567K", ""}, {"    12", " 123456?", "Tk? 123456?"}}},
      {"tickets only: no bin and no bin check", kTickets, {"1234567K", "12A", "7654321m"},
       {{"", "1234567K", ""}, {"", "     12A", ""}, {"", "7654321m", ""}}},
      {"tickets only: bad ticket", kTickets, {"1234567"}, {{"", " 1234567", "Tk? 1234567"}}},
      {"no records", kPairs, {}, {}},
  };
  // The name goes into the failure message, and EXPECT lets the remaining cases run after one has
  // failed.
  for (const Case& c : cases) EXPECT_EQ(ScanResults(c.records, c.sequence), c.results) << c.name;
}

TEST(ScanResults, FiftyTicketsMakeFiftyResults) {
  std::vector<std::string> records;
  // Six digits and "1A" make exactly 8 characters, so nothing is cut or padded and each ticket
  // must come back as it was sent. The numbers differ, so a result out of order would show.
  for (int i = 0; i < 50; ++i) records.push_back(std::to_string(100000 + i) + "1A");
  const std::vector<ScanResult> results = ScanResults(records, kTickets);
  ASSERT_EQ(results.size(), 50u);
  for (std::size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(results[i].location, "");
    EXPECT_EQ(results[i].ticket, records[i]);
    EXPECT_TRUE(results[i].Good());
  }
}

class WandScans : public ::testing::Test {
 protected:
  // The device number must be the port number that Read opens, or the bytes loaded here would
  // never reach the reception.
  platform::FakeSerialPorts::Device& Wand() { return serial.device(2); }
  WandUpload Read(ScanSequence sequence) {
    return ReadWandScans(serial, platform::SerialPortNumber(2), keyboard, sequence);
  }

  platform::FakeSerialPorts serial;
  platform::ScriptedKeyboard keyboard;
};

TEST_F(WandScans, ReceivesOnTheWandLineAndCountsTheFormatAndScans) {
  std::string records;
  // Bins run from 0010 to 0021, so the twelfth result reads 21. The remainder keeps the ticket's
  // digit to one place, and with it the ticket to 8 characters, when i reaches 10.
  for (int i = 0; i < 12; ++i) records += "00" + std::to_string(10 + i) + "\r123456" + std::to_string(i % 10) + "K\r";
  Wand().incoming = "\x02IDATAWAND\r" + records + "\x03";
  const WandUpload upload = Read(kPairs);
  EXPECT_EQ(upload.outcome, WandUpload::Outcome::kReceived);
  EXPECT_EQ(upload.format, WandFormat::kDatawandI);
  EXPECT_EQ(upload.records, 24u);
  ASSERT_EQ(upload.results.size(), 12u);
  EXPECT_EQ(upload.results[11].location, "    21");
  // Equality with a list of one also shows that the port was opened just once.
  EXPECT_EQ(Wand().openings, std::vector<platform::LineSettings>{platform::kWandLine});
  EXPECT_EQ(TotalScansText(upload), "Wand= 1 Total Scans= 24");
}

TEST_F(WandScans, FormatTwoIsCountedAsWandTwo) {
  // The header is "H", the third byte after the bracket. Past the "^", 12345678 is skipped, then
  // 1234567K is read and its "#" dropped; after the ETB, xyz is skipped and 7654321M read the same
  // way up to the ETX.
  Wand().incoming = "\x02[01H^12345678" "1234567K#\x17xyz7654321M#\x03";
  const WandUpload upload = Read(kTickets);
  EXPECT_EQ(upload.outcome, WandUpload::Outcome::kReceived);
  ASSERT_EQ(upload.results.size(), 2u);
  EXPECT_EQ(upload.results[1].ticket, "7654321M");
  EXPECT_EQ(TotalScansText(upload), "Wand= 2 Total Scans= 2");
}

TEST_F(WandScans, WhatGivesNoScansSaysWhy) {
  // In order: no STX, an unknown format mark, Esc before any ETX, more than 4096 bytes without an
  // ETX, and a whole transmission with no records, which still counts as received.
  struct Outcome {
    std::string incoming;
    std::string keys;
    WandUpload::Outcome outcome;
  } cases[] = {
      {"0012\r1234567K\r\x03", "", WandUpload::Outcome::kUnusable},
      {"\x02X0012\r\x03", "", WandUpload::Outcome::kUnusable},
      {"\x02IH\r0012\r", "{ESC}", WandUpload::Outcome::kAbandoned},
      {"\x02IH\r" + std::string(5000, '1'), "", WandUpload::Outcome::kIncomplete},
      {"\x02IH\r\x03", "", WandUpload::Outcome::kReceived},
  };
  for (const Outcome& c : cases) {
    // Clears the whole device, so that neither unread bytes nor noted openings carry over from the
    // case before.
    Wand() = {};
    Wand().incoming = c.incoming;
    keyboard.Type(c.keys);
    const WandUpload upload = Read(kPairs);
    EXPECT_EQ(upload.outcome, c.outcome) << c.incoming;
    EXPECT_EQ(upload.records, 0u) << c.incoming;
    EXPECT_TRUE(upload.results.empty()) << c.incoming;
    EXPECT_TRUE(keyboard.Empty());
  }
}

TEST_F(WandScans, APortThatCannotBeOpenedThrowsItsError) {
  Wand().refusal = "COM2 (/dev/ttyS1) cannot be opened: No such file or directory";
  try {
    Read(kPairs);
    // Reached only when Read returns normally; without it a missing error would let the test pass.
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "COM2 (/dev/ttyS1) cannot be opened: No such file or directory");
  }
}

}  // namespace
}  // namespace qor::wand
