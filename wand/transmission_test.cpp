/*
 * Checks ReadTransmission against byte strings built by hand in both wand formats. Two helpers
 * assemble whole transmissions, and the first test runs these, altered or cut copies of them and
 * hand-written fragments through one table of expected results. The second test cuts a whole
 * transmission at every length and expects no records until the closing ETX is there. The tests
 * share only constant strings, so their order does not matter.
 */
#include "wand/transmission.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor::wand {
namespace {

// One-character strings rather than chars, so that + joins text: kEtb + "xyz" would be pointer
// arithmetic on the literal.
const std::string kStxText(1, kStx), kEtxText(1, kEtx), kCr(1, kCarriageReturn), kEtbText(1, kEtb);

// A Datawand I transmission: STX "I" header CR, each record and CR, ETX.
std::string FormatOne(const std::string& header, const std::vector<std::string>& records) {
  // The "I" is both the format byte and the first byte of the header read back: "D1 0042" given
  // here is expected as "ID1 0042".
  std::string bytes = kStxText + "I" + header + kCr;
  for (const std::string& record : records) bytes += record + kCr;
  return bytes + kEtxText;
}

// A format-2 transmission: each record followed by the byte that is
// dropped ("#") and its terminator, three bytes after every ETB.
std::string FormatTwo(const std::string& header, const std::vector<std::string>& records) {
  // "01" fills the two bytes before the header and "12345678" the eight after "^"; neither may
  // show up in a result.
  std::string bytes = kStxText + "[01" + header + "^" + "12345678";
  // The last record gets the ETX, so records must not be empty: with none, the transmission would
  // have no end.
  for (std::size_t i = 0; i < records.size(); ++i)
    bytes += records[i] + "#" + (i + 1 < records.size() ? kEtbText + "xyz" : kEtxText);
  return bytes;
}

struct Case {
  const char* name;
  std::string received;
  WandFormat format;
  std::string header;
  std::vector<std::string> records;
  bool complete;
};

TEST(WandTransmission, ReadsBothFormatsAndRefusesWhatIsNotWhole) {
  const std::string long_record(40, '7');
  const std::string two = FormatTwo("HDR", {"0012", "1234567K"});
  const std::string one = FormatOne("D1 0042", {"0012", "1234567K", "0013", "7654321M"});
  std::string high_bits = one;
  // STX, CR and ETX get the bit too (2 becomes 0x82), so this passes only if bit 7 is dropped
  // before the control bytes are looked for.
  for (char& c : high_bits) c = static_cast<char>(static_cast<unsigned char>(c) | 0x80);
  // "\x7f" stands apart from "ab" because a hex escape would take in the a and b as further
  // digits. The 16 header bytes kept in format 1 include the "I", so one letter less of the long
  // header survives than in format 2. Cutting at find(kEtb) + 2 leaves the ETB and one of its
  // three bytes.
  const Case cases[] = {
      {"format 1", one, WandFormat::kDatawandI, "ID1 0042", {"0012", "1234567K", "0013", "7654321M"}, true},
      {"noise before STX, an ETX among it", "\x7f" "ab" + kEtxText + one, WandFormat::kDatawandI, "ID1 0042",
       {"0012", "1234567K", "0013", "7654321M"}, true},
      {"8-bit bytes lose bit 7", high_bits, WandFormat::kDatawandI, "ID1 0042",
       {"0012", "1234567K", "0013", "7654321M"}, true},
      {"format 1 without records", FormatOne("H", {}), WandFormat::kDatawandI, "IH", {}, true},
      {"format 1 header ended by ETX", kStxText + "IH" + kEtxText, WandFormat::kDatawandI, "IH", {}, true},
      {"bytes after the last CR make no record", kStxText + "IH" + kCr + "0012" + kCr + "99" + kEtxText,
       WandFormat::kDatawandI, "IH", {"0012"}, true},
      {"long header and record cut", FormatOne("HEADER-OF-TWENTY-BYTES", {long_record}), WandFormat::kDatawandI,
       "IHEADER-OF-TWENT", {long_record.substr(0, 32)}, true},
      {"empty format-1 record", FormatOne("H", {""}), WandFormat::kDatawandI, "IH", {""}, true},
      {"format 1 cut before ETX", one.substr(0, one.size() - 1), WandFormat::kDatawandI, "ID1 0042", {}, false},
      {"format 1 cut in its header", kStxText + "ID1", WandFormat::kDatawandI, "ID1", {}, false},
      {"format 2 drops the byte before each terminator", two, WandFormat::kBracketed, "HDR", {"0012", "1234567K"},
       true},
      {"format 2 with one record", FormatTwo("H", {"7654321M"}), WandFormat::kBracketed, "H", {"7654321M"}, true},
      {"format 2 record of its dropped byte alone", FormatTwo("H", {"", "1"}), WandFormat::kBracketed, "H",
       {"", "1"}, true},
      {"format 2 terminator at once", kStxText + "[01H^12345678" + kEtxText, WandFormat::kBracketed, "H", {""},
       true},
      {"format 2 long header and record cut", FormatTwo("HEADER-OF-TWENTY-BYTES", {long_record}),
       WandFormat::kBracketed, "HEADER-OF-TWENTY", {long_record.substr(0, 32)}, true},
      {"format 2 cut before ETX", two.substr(0, two.size() - 1), WandFormat::kBracketed, "HDR", {}, false},
      {"format 2 cut in the bytes after an ETB", two.substr(0, two.find(kEtb) + 2), WandFormat::kBracketed, "HDR",
       {}, false},
      {"format 2 cut in the skipped bytes", kStxText + "[01HDR^1234", WandFormat::kBracketed, "HDR", {}, false},
      {"format 2 without its ^", kStxText + "[01HDR" + kEtxText, WandFormat::kBracketed, "HDR", {}, false},
      {"format 2 cut before its header", kStxText + "[0", WandFormat::kBracketed, "", {}, false},
      {"no STX", "I0012" + kCr + kEtxText, WandFormat::kUnusable, "", {}, false},
      {"another format byte", kStxText + "X0012" + kCr + kEtxText, WandFormat::kUnusable, "", {}, false},
      {"STX alone", kStxText, WandFormat::kUnusable, "", {}, false},
      {"nothing", "", WandFormat::kUnusable, "", {}, false},
  };
  for (const Case& c : cases) {
    const Transmission t = ReadTransmission(c.received);
    // EXPECT, not ASSERT, lets the remaining rows run after a failure; the name tells which row
    // failed.
    EXPECT_EQ(t.format, c.format) << c.name;
    EXPECT_EQ(t.header, c.header) << c.name;
    EXPECT_EQ(t.records, c.records) << c.name;
    EXPECT_EQ(t.complete, c.complete) << c.name;
  }
}

TEST(WandTransmission, EveryCutOfAWholeTransmissionIsIncomplete) {
  for (const std::string& whole : {FormatOne("H", {"0012", "1234567K"}), FormatTwo("H", {"0012", "1234567K"})}) {
    // Stops one short of the full size. The ETX is the last byte and occurs nowhere earlier, so
    // every prefix lacks it.
    for (std::size_t length = 0; length < whole.size(); ++length) {
      const Transmission t = ReadTransmission(whole.substr(0, length));
      EXPECT_FALSE(t.complete) << length;
      EXPECT_TRUE(t.records.empty()) << length;
    }
    // Shows that the cuts failed for want of their end, not because the helper built something
    // unreadable.
    EXPECT_TRUE(ReadTransmission(whole).complete);
  }
}

}  // namespace
}  // namespace qor::wand
