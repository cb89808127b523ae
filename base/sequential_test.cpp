/*
 * Checks the reader and the writer on texts held in memory, without touching a disk. Tables of
 * small texts pin how items are split and which item a failed number names; other tests mix typed
 * reads on one reader, where each expectation depends on the reads before it. The writer is
 * compared byte for byte, and a last test feeds its output to the reader.
 */
#include "base/sequential.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"

namespace qor {
namespace {

// Reads until Next gives nullopt, then checks that AtEnd agrees, so every row of the table below
// tests both ways of finding the end.
std::vector<std::string> AllItems(const std::string& content) {
  SequentialReader reader(content, "TEST.MAS");
  std::vector<std::string> items;
  while (std::optional<std::string> item = reader.Next()) items.push_back(*item);
  EXPECT_TRUE(reader.AtEnd());
  return items;
}

using Items = std::vector<std::string>;

// Several rows pin what the separators mean: a line end after a comma adds no empty item, a comma
// opening a line does, and blank lines add nothing. Damaged quotes still yield an item instead of
// an error.
TEST(SequentialReader, ReadsItemsAcrossLines) {
  struct Case {
    const char* what;
    std::string content;
    Items expected;
  } cases[] = {
      {"one quoted line", "\"Customer Master\"\r\n", {"Customer Master"}},
      {"quoted with commas", "\"7\",\"ACME, INC.\",\"21ST\"\r\n", {"7", "ACME, INC.", "21ST"}},
      {"blanks kept in quotes", "\"ABC John Smith      \",12\r\n", {"ABC John Smith      ", "12"}},
      {"unquoted trimmed", "  12 ,\t-3 ,abc def  \r\n", {"12", "-3", "abc def"}},
      {"bare line feeds", "10\n1,2\n\"27\",\"ESC\"\n", {"10", "1", "2", "27", "ESC"}},
      {"split anywhere", "10\r\n1,1,\r\n1\r\n2\r\n", {"10", "1", "1", "1", "2"}},
      {"line opening with a comma", "1\r\n,2\r\n", {"1", "", "2"}},
      {"blank lines", "\r\n\r\n\"a\"\r\n\r\n\n\"b\"\r\n\r\n", {"a", "b"}},
      {"empty items", "\"\",,\"x\"\r\n", {"", "", "x"}},
      {"ctrl-z at the end", "1,2\r\n\x1a", {"1", "2"}},
      {"ctrl-z without line end", "\"a\"\x1a\x1a", {"a"}},
      {"no final line end", "1,\"b\"", {"1", "b"}},
      {"unclosed quote", "\"abc", {"abc"}},
      {"junk after a closing quote", "\"ab\"cd,3\r\n", {"ab", "3"}},
      {"empty file", "", {}},
      {"only line ends", "\r\n\r\n", {}},
      {"cp437 text", "\"\xC9\xCD\xBB\"\r\n", {"\xC9\xCD\xBB"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AllItems(c.content), c.expected);
  }
}

// Reads past the end may be repeated: each gives its empty value and leaves the reader at the end.
// Only Next tells a missing item from an empty one.
TEST(SequentialReader, ShortFilesReadAsEmptyFieldsAndZeros) {
  SequentialReader reader("\"only\"\r\n", "Qd1.Mas");
  EXPECT_FALSE(reader.AtEnd());
  EXPECT_EQ(reader.ReadText(), "only");
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(reader.ReadText(), "");
  EXPECT_EQ(reader.ReadInteger(), 0);
  EXPECT_TRUE(reader.ReadNumber().IsZero());
  EXPECT_EQ(reader.Next(), std::nullopt);
}

TEST(SequentialReader, ReadsNumbers) {
  // The reads below take the nine items in order, five as integers and four as decimals. The two
  // commas after "7" enclose an empty fourth item, which reads as 0.
  SequentialReader reader("12, -3 ,\"7\",,+5\r\n12.50,-.5,\"\",3.\r\n", "Qd3.Mas");
  EXPECT_EQ(reader.ReadInteger(), 12);
  EXPECT_EQ(reader.ReadInteger(), -3);
  EXPECT_EQ(reader.ReadInteger(), 7);
  EXPECT_EQ(reader.ReadInteger(), 0);
  EXPECT_EQ(reader.ReadInteger(), 5);
  // The text form drops closing zeros and a zero before the point, so 12.50 comes back as 12.5.
  EXPECT_EQ(reader.ReadNumber().ToText(), "12.5");
  EXPECT_EQ(reader.ReadNumber().ToText(), "-.5");
  EXPECT_TRUE(reader.ReadNumber().IsZero());
  EXPECT_EQ(reader.ReadNumber().ToText(), "3");
}

// The items before the named one are good, so the number in the message shows that counting starts
// at 1 and includes the failing item. "1 2" is one item, as a blank does not separate; 99999999999
// passes the digit check and fails on its size.
TEST(SequentialReader, MalformedNumbersNameFileAndItem) {
  struct Case {
    std::string content;
    bool whole;
    const char* item;
  } cases[] = {
      {"1,abc\r\n", true, "item 2"},     {"1,2,12x\r\n", true, "item 3"},
      {"\"1.5\"\r\n", true, "item 1"},   {"1,-\r\n", false, "item 2"},
      {"1.2.3\r\n", false, "item 1"},    {"99999999999\r\n", true, "item 1"},
      {"\"ESC\"\r\n", false, "item 1"},  {"1 2\r\n", true, "item 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    SequentialReader reader(c.content, "F:Qd3.Mas");
    try {
      // Reads on until an item throws; the failure after the loop is reached only if the whole
      // text was accepted.
      while (!reader.AtEnd()) {
        if (c.whole) {
          reader.ReadInteger();
        } else {
          reader.ReadNumber();
        }
      }
      ADD_FAILURE() << "read";
    } catch (const Error& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("F:Qd3.Mas"), std::string::npos) << message;
      EXPECT_NE(message.find(c.item), std::string::npos) << message;
    }
  }
}

TEST(SequentialWriter, WritesLinesByteForByte) {
  SequentialWriter writer;
  writer.Text("7").Text("ACME \"BEST\" CLEANERS").Text("").EndLine();
  writer.Text("ABC John Smith      ").Number(12).EndLine();
  // Decimals go out in their shortest form: -0.50 as -.5 and a default Decimal as 0.
  writer.Number(-32768).Number(Decimal::FromText("-0.50")).Number(Decimal()).EndLine();
  // Ending a line without items writes a bare CR LF.
  writer.EndLine();
  EXPECT_EQ(writer.Content(),
            "\"7\",\"ACME 'BEST' CLEANERS\",\"\"\r\n"
            "\"ABC John Smith      \",12\r\n"
            "-32768,-.5,0\r\n"
            "\r\n");
}

TEST(Sequential, WrittenItemsReadBackUnchanged) {
  const std::string texts[] = {"a, b", "  padded  ", "", "\xB3\xC4", "say \"hi\""};
  SequentialWriter writer;
  for (const std::string& text : texts) writer.Text(text);
  // The texts are still on an open line; without this EndLine first, -7 would follow them after a
  // comma instead of starting a line.
  writer.EndLine().Number(-7).Number(Decimal::FromText("1234567.891")).EndLine();

  SequentialReader reader(writer.Content(), "OUT.MAS");
  for (const std::string& text : texts) {
    std::string expected = text;
    // The one change the writer makes is '"' to an apostrophe, so the expected text gets it too;
    // blanks, commas and bytes above 127 must come back as they were.
    for (char& c : expected) c = c == '"' ? '\'' : c;
    EXPECT_EQ(reader.ReadText(), expected);
  }
  EXPECT_EQ(reader.ReadInteger(), -7);
  EXPECT_EQ(reader.ReadNumber(), Decimal::FromText("1234567.891"));
  EXPECT_TRUE(reader.AtEnd());
}

}  // namespace
}  // namespace qor
