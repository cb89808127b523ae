/*
 * Pins down the record format byte by byte and the behaviour of RecordWriter and RecordReader at
 * its limits. The first tests encode, read back and refuse items on fresh records; the next feed
 * the reader damaged and unusual bytes, including a sweep that corrupts one byte at a time. The
 * last group writes over a stored record, kStored, through WrittenOver and checks which bytes are
 * kept, moved or encoded anew.
 */
#include "base/record.h"

#include <gtest/gtest.h>

#include <string>

#include "base/hex_for_tests.h"

namespace qor {
namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}

// The numbers show the normalised form: 12.50 loses its trailing zero and becomes 125 with
// exponent -1, hence 3F 01 25, while 1000 shrinks to a single 1 with exponent 3, hence 43 01. The
// 14 nines fill the longest number there is, nine bytes with the length byte.
TEST(RecordWriter, EncodesItemsAsTheFormatSays) {
  auto text = [](const char* t) { return RecordWriter("F", 1, 10).Text(t).Bytes(); };
  auto integer = [](int v) {
    return RecordWriter("F", 1, 10).Integer(static_cast<std::int16_t>(v)).Bytes();
  };
  auto number = [](const char* t) {
    return RecordWriter("F", 1, 10).Number(Decimal::FromText(t)).Bytes();
  };
  struct Case {
    std::string bytes;
    const char* expected;
  } cases[] = {
      {text("AB"), "02 41 42 00 00 00 00 00 00 00"},
      {text(""), "00 00 00 00 00 00 00 00 00 00"},
      {integer(-1), "FF FF 00 00 00 00 00 00 00 00"},
      {integer(258), "02 01 00 00 00 00 00 00 00 00"},
      {integer(-32768), "00 80 00 00 00 00 00 00 00 00"},
      {number("0"), "00 00 00 00 00 00 00 00 00 00"},
      {number("12.50"), "03 3F 01 25 00 00 00 00 00 00"},
      {number("-0.01"), "02 BE 01 00 00 00 00 00 00 00"},
      {number("1000"), "02 43 01 00 00 00 00 00 00 00"},
      {number("99999999999999"), "08 40 99 99 99 99 99 99 99 00"},
      {number("-123.4"), "03 BF 12 34 00 00 00 00 00 00"},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(c.bytes), c.expected);
}

TEST(Record, ItemsReadBackInOrder) {
  // Bytes above 127 must pass through unchanged, as a text is stored as raw bytes with no
  // conversion.
  const std::string cp437 = "Caf\x82 \xC9\xCD\xBB";
  std::string record = RecordWriter("QdB1.MAS", 3, 64)
                           .Text(cp437)
                           .Integer(-1234)
                           .Number(Decimal::FromText("-1234.5678"))
                           .Text("")
                           .Number(Decimal::FromText(".000000000000015"))
                           .Integer(32767)
                           .Number(Decimal())
                           .Text(std::string(20, 'x'))
                           .Bytes();
  // Reading past the last item below works only because the items leave enough of the 64 bytes as
  // zeros.
  ASSERT_EQ(record.size(), 64u);
  RecordReader reader(record, "QdB1.MAS", 3);
  EXPECT_EQ(reader.Text(), cp437);
  EXPECT_EQ(reader.Integer(), -1234);
  EXPECT_EQ(reader.Number().ToText(), "-1234.5678");
  EXPECT_EQ(reader.Text(), "");
  EXPECT_EQ(reader.Number().ToText(), ".000000000000015");
  EXPECT_EQ(reader.Integer(), 32767);
  EXPECT_TRUE(reader.Number().IsZero());
  EXPECT_EQ(reader.Text(), std::string(20, 'x'));
  // What follows the items is zero bytes and reads as empty items.
  EXPECT_EQ(reader.Text(), "");
  EXPECT_EQ(reader.Integer(), 0);
  EXPECT_TRUE(reader.Number().IsZero());
}

// A record of zero bytes is valid: a zero length byte is an empty text or the number 0, and two
// zero bytes are the integer 0.
TEST(Record, ZeroBytesReadAsEmptyItems) {
  const std::string zeros(8, '\0');
  RecordReader reader(zeros, "Qd2.Mas", 9);
  EXPECT_EQ(reader.Text(), "");
  EXPECT_EQ(reader.Integer(), 0);
  EXPECT_TRUE(reader.Number().IsZero());
  EXPECT_EQ(reader.Text(), "");
}

TEST(RecordWriter, FillsTheRecordExactly) {
  EXPECT_EQ(Hex(RecordWriter("F", 1, 4).Text("ABC").Bytes()), "03 41 42 43");
  // A record of length 0 without items is accepted and gives no bytes.
  EXPECT_EQ(RecordWriter("F", 1, 0).Bytes(), "");
}

TEST(RecordWriter, RefusesItemsThatDoNotFit) {
  struct Case {
    const char* what;
    RecordWriter writer;
  };
  // The first three cases fail on size: "ABCD" needs five bytes with its length byte, and 14 nines
  // need nine. The others have ample room, so they can only fail on the refusal noted while the
  // item was added.
  Case cases[] = {
      {"one byte over", RecordWriter("F:QdP1.Mas", 17, 4).Text("ABCD")},
      {"integer over", RecordWriter("F:QdP1.Mas", 17, 3).Text("A").Integer(1)},
      {"number over", RecordWriter("F:QdP1.Mas", 17, 8).Number(Decimal::FromText("99999999999999"))},
      {"text of 256", RecordWriter("F:QdP1.Mas", 17, 1000).Text(std::string(256, 'a'))},
      {"exponent too high",
       RecordWriter("F:QdP1.Mas", 17, 100).Number(Decimal::Compose({false, 64, "1"}))},
      {"exponent too low",
       RecordWriter("F:QdP1.Mas", 17, 100).Number(Decimal::Compose({false, -65, "1"}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      // Building the writers above must not throw, even for a refused item; the error is due here.
      c.writer.Bytes();
      ADD_FAILURE() << "written";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("record 17 of F:QdP1.Mas"), std::string::npos)
          << e.what();
    }
  }
  // The accepted side of each limit: 255 characters plus the length byte make 256, and exponents
  // 63 and -64 give the head bytes 0xFF (with the sign bit) and 0x00.
  EXPECT_EQ(RecordWriter("F", 1, 256).Text(std::string(255, 'a')).Bytes().size(), 256u);
  EXPECT_EQ(Hex(RecordWriter("F", 1, 3).Number(Decimal::Compose({true, 63, "1"})).Bytes()),
            "02 FF 01");
  EXPECT_EQ(Hex(RecordWriter("F", 1, 3).Number(Decimal::Compose({false, -64, "1"})).Bytes()),
            "02 00 01");
}

// Each case holds one damaged item at the very start of the record. In the case with head byte
// 0xFF the digits are 1000, whose three trailing zeros would raise the exponent from 63 to 66.
TEST(RecordReader, ReportsDamageNamingFileAndRecord) {
  enum Item { kText, kInteger, kNumber };
  struct Case {
    const char* what;
    std::string bytes;
    Item item;
  } cases[] = {
      {"text length past the end", Bytes({5, 'A', 'B'}), kText},
      {"text with no length byte", "", kText},
      {"integer with one byte", Bytes({7}), kInteger},
      {"number length past the end", Bytes({3, 0x40, 0x12}), kNumber},
      {"number longer than 8 bytes", Bytes({9, 0x40, 1, 2, 3, 4, 5, 6, 7, 8}), kNumber},
      {"number without digits", Bytes({1, 0x40, 0}), kNumber},
      {"high nibble above 9", Bytes({2, 0x40, 0xA1}), kNumber},
      {"low nibble above 9", Bytes({2, 0x40, 0x1F}), kNumber},
      {"number with no length byte", "", kNumber},
      {"number above what can be written", Bytes({6, 0xFF, 0, 0, 0, 0x10, 0}), kNumber},
      {"trailing zero past the top exponent", Bytes({2, 0x7F, 0x10}), kNumber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordReader reader(c.bytes, "F:QdA1.Mas", 42);
    try {
      switch (c.item) {
        case kText: reader.Text(); break;
        case kInteger: reader.Integer(); break;
        case kNumber: reader.Number(); break;
      }
      ADD_FAILURE() << "read";
    } catch (const DamagedRecord& e) {
      EXPECT_NE(std::string(e.what()).find("record 42 of F:QdA1.Mas"), std::string::npos)
          << e.what();
    }
  }
}

TEST(RecordReader, SaysWhichItemIsDamagedAndAtWhichByte) {
  // A text "AB", an integer, then a number with a nibble above 9.
  RecordReader reader(Bytes({2, 'A', 'B', 1, 0, 2, 0x40, 0x1A}), "F:QdA1.Mas", 3);
  // The two sound items have to be read first: they bring the item count to 2 and the position to
  // 5, so the number is item 3 and starts at byte 6.
  reader.Text();
  reader.Integer();
  try {
    reader.Number();
    ADD_FAILURE() << "read";
  } catch (const DamagedRecord& e) {
    EXPECT_EQ(e.Where().item, 3);
    EXPECT_EQ(e.Where().why, "a number has a digit above 9");
    // The bad digit itself is in byte 8; the place given is where its item starts.
    EXPECT_EQ(e.Where().byte, 6u);
  }
}

// These bytes are not what the writer would produce, but each has only one reading. The negative
// zero must come back without its sign, which IsNegative checks.
TEST(RecordReader, AcceptsUnusualButUnambiguousNumbers) {
  struct Case {
    std::string bytes;
    std::string expected;
  } cases[] = {
      {Bytes({3, 0x40, 0x00, 0x05}), "5"},      // leading zero digits
      {Bytes({2, 0x40, 0x50}), "50"},           // trailing zero not moved
      {Bytes({2, 0xC0, 0x00}), "0"},            // zero coefficient, negative
      {Bytes({2, 0x7F, 0x01}), "1" + std::string(63, '0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    RecordReader reader(c.bytes, "F", 1);
    Decimal value = reader.Number();
    EXPECT_EQ(value.ToText(), c.expected);
    EXPECT_FALSE(value.IsNegative());
  }
}

// Every value in every byte of a real record either decodes to items that
// write back or is reported as damage; nothing else escapes and nothing is
// read outside the record.
TEST(RecordReader, AnyCorruptedByteDecodesOrIsReportedAsDamage) {
  // The items take 20 of the 24 bytes, so the sweep also changes zero bytes after the last item.
  // The number with exponent 63 sits at the writer's upper limit, where a changed digit byte such
  // as 0x10 can make it too large to write back.
  const std::string good = RecordWriter("Qd2.Mas", 5, 24)
                               .Text("COM1")
                               .Integer(7)
                               .Number(Decimal::FromText("-1234.5"))
                               .Text("Z")
                               .Number(Decimal::FromText("0.25"))
                               .Number(Decimal::Compose({false, 63, "1"}))
                               .Bytes();
  for (std::size_t at = 0; at < good.size(); ++at) {
    for (int value = 0; value < 256; ++value) {
      std::string bytes = good;
      bytes[at] = static_cast<char>(value);
      RecordReader reader(bytes, "Qd2.Mas", 5);
      // Far longer than the original, so a lack of room cannot be the reason for a failure here.
      RecordWriter again("Qd2.Mas", 5, 1000);
      try {
        again.Text(reader.Text());
        again.Integer(reader.Integer());
        again.Number(reader.Number());
        again.Text(reader.Text());
        again.Number(reader.Number());
        again.Number(reader.Number());
      } catch (const DamagedRecord& e) {
        EXPECT_NE(std::string(e.what()).find("record 5 of Qd2.Mas"), std::string::npos);
        // Damage ends this variant; the check below is for records that decoded completely.
        continue;
      }
      // Holds because the reader refuses a number whose exponent would pass the top once its
      // trailing zeros are moved there.
      EXPECT_NO_THROW(again.Bytes()) << "byte " << at << " = " << value;
    }
  }
}

// A record whose items use other valid encodings than the writer's and
// hold bytes after the last item: "AB", 12.50 kept with its trailing zero,
// 7, 5 with a leading zero digit, then 99 88.
const std::string kStored = Bytes({0x02, 'A', 'B', 0x03, 0x3E, 0x12, 0x50, 0x07, 0x00, 0x03, 0x40, 0x00, 0x05,
                                   0x99, 0x88, 0x00});

// The defaults are the values kStored holds, so a case names only the items it changes, and {}
// means a save without changes.
struct StoredItems {
  std::string text = "AB";
  const char* amount = "12.5";
  std::int16_t count = 7;
  const char* pieces = "5";
};

// The order of the calls is the item order of kStored; the writer compares each item with the
// stored one at the same place.
std::string WrittenOver(const std::string& stored, const StoredItems& items, int length = 16) {
  return RecordWriter("F:QdP3.Trn", 9, length, stored)
      .Text(items.text)
      .Number(Decimal::FromText(items.amount))
      .Integer(items.count)
      .Number(Decimal::FromText(items.pieces))
      .Bytes();
}

// Zeroing the amount shrinks it from four bytes to one, so everything behind it moves up by three
// and the end is filled with zeros. "ABC" adds one byte and uses up the single spare one. Changing
// the last number to 50 gives 5 with exponent 1, one byte shorter than the stored form.
TEST(RecordWriter, OverAStoredRecordReencodesOnlyTheItemsThatChanged) {
  struct Case {
    const char* what;
    StoredItems items;
    std::string expected;
  } cases[] = {
      {"nothing changed", {}, kStored},
      {"the amount zeroed: the items after it and the stored bytes move up", {.amount = "0"},
       Bytes({0x02, 'A', 'B', 0x00, 0x07, 0x00, 0x03, 0x40, 0x00, 0x05, 0x99, 0x88, 0, 0, 0, 0})},
      {"the amount given its own value in another form", {.amount = "12.50"}, kStored},
      {"the text longer, up to the last byte", {.text = "ABC"},
       Bytes({0x03, 'A', 'B', 'C', 0x03, 0x3E, 0x12, 0x50, 0x07, 0x00, 0x03, 0x40, 0x00, 0x05, 0x99, 0x88})},
      {"the integer and the last number", {.count = 8, .pieces = "50"},
       Bytes({0x02, 'A', 'B', 0x03, 0x3E, 0x12, 0x50, 0x08, 0x00, 0x02, 0x41, 0x05, 0x99, 0x88, 0, 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Hex(WrittenOver(kStored, c.items)), Hex(c.expected));
  }
}

// Here 12.5 takes its shortest form, 03 3F 01 25, in place of the stored 03 3E 12 50. In an
// all-zero record each stored item reads as empty or 0 and differs from the value given, so
// nothing is kept from it.
TEST(RecordWriter, OverNoStoredRecordEncodesEveryItemAnew) {
  const std::string fresh = RecordWriter("F", 9, 16).Text("AB").Number(Decimal::FromText("12.5")).Integer(7)
                                .Number(5).Bytes();
  EXPECT_EQ(Hex(WrittenOver("", {})), Hex(fresh));
  EXPECT_EQ(Hex(WrittenOver(std::string(16, '\0'), {})), Hex(fresh)) << "a record never written";
}

TEST(RecordWriter, BytesStoredAfterTheItemsThatNoLongerFitAreRefusedNotDropped) {
  try {
    // Two more characters bring the items from 13 to 15 bytes. That alone fits in 16, so it is the
    // second check in Bytes, the one that counts 99 88, that refuses.
    WrittenOver(kStored, {.text = "ABCD"});
    ADD_FAILURE() << "written";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot write record 9 of F:QdP3.Trn: its items take 15 bytes, and with the 2 bytes stored after them "
              "17; the record holds 16");
  }
}

TEST(RecordWriter, AStoredRecordThatCannotBeReadPastAnItemIsWrittenAnewFromThere) {
  std::string stored = kStored;
  // Index 11 is the first digit byte of the last number. The three items before it are still read
  // and keep their stored bytes, including the trailing zero of 12.50; the last number is encoded
  // anew, and 99 88 is not carried over because the stored reader is gone.
  stored[11] = static_cast<char>(0x0A);  // the last number: a digit above 9
  EXPECT_EQ(Hex(WrittenOver(stored, {})),
            Hex(Bytes({0x02, 'A', 'B', 0x03, 0x3E, 0x12, 0x50, 0x07, 0x00, 0x02, 0x40, 0x05, 0, 0, 0, 0})));
}

}  // namespace
}  // namespace qor
