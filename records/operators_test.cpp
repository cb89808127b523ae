/*
 * Checks how operator lines become slots and how slots become lines again. The central rule is
 * that a line which cannot be read costs no other slot its content and is itself written back
 * unchanged. Tables of cases run through the parser, the second one also through the formatter.
 */
#include "records/operators.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

std::string EmptyLines(int count) {
  std::string lines;
  for (int n = 0; n < count; ++n) lines += "\"                    \",0\r\n";
  return lines;
}

TEST(OperatorFile, IsFortyLinesOfTextAndNumberAndReadsBack) {
  OperatorList slots;
  slots[0].text = "ABC John Smith      ";
  slots[0].id = 12;
  // This text has 13 characters, so the writer adds 7 blanks to reach 20 and turns the inner
  // quotes into apostrophes. The slot read back therefore differs from the one set here, and its
  // text is compared with the changed form.
  slots[39].text = "Z   \"Zed\", Jr";
  slots[39].id = 999;
  EXPECT_EQ(FormatOperatorFile(slots),
            "\"ABC John Smith      \",12\r\n" + EmptyLines(38) + "\"Z   'Zed', Jr       \",999\r\n");
  const CheckedOperatorFile back = ParseOperatorFile(FormatOperatorFile(slots));
  EXPECT_TRUE(back.unread_lines.empty());
  EXPECT_EQ(back.slots[0], slots[0]);
  EXPECT_EQ(back.slots[39].text, "Z   'Zed', Jr       ");
  EXPECT_EQ(OperatorInitials(back.slots[0]), "ABC ");
  // The name keeps its padding: 16 characters, 10 of them the name itself.
  EXPECT_EQ(OperatorName(back.slots[0]), "John Smith      ");
}

TEST(OperatorFile, EachLineReadsAsItsSlotOrAsAnEmptyUnreadSlot) {
  const std::string good = "\"ABC John Smith      \",12\r\n";
  // In the rows marked unread the text is left empty and not compared, since such a slot must hold
  // 20 blanks.
  struct Case {
    const char* what;
    std::string line2;  // between a good line 1 and a good line 3
    std::string text;
    int id;
    bool unread;
  } cases[] = {
      {"whole", "\"DEFGMary Jones      \",7\r\n", "DEFGMary Jones      ", 7, false},
      {"blanks around the number, bare LF", "\"D   Mary\" ,  7 \n", "D   Mary            ", 7, false},
      {"a short text is padded", "\"D\",0\r\n", "D                   ", 0, false},
      {"the number missing", "\"D   Mary\"\r\n", "", 0, true},
      {"no number", "\"D   Mary\",x\r\n", "", 0, true},
      {"a negative number", "\"D   Mary\",-1\r\n", "", 0, true},
      {"a number over 999", "\"D   Mary\",1000\r\n", "", 0, true},
      {"an unclosed quote", "\"D   Mary,7\r\n", "", 0, true},
      {"junk after the quote", "\"D   Mary\"X,7\r\n", "", 0, true},
      {"a third item", "\"D   Mary\",7,8\r\n", "", 0, true},
      {"a control byte", "\"D\x1b[2J\",7\r\n", "", 0, true},
      {"an empty line", "\r\n", "", 0, true},
      {"a text without quotes", "D   Mary,7\r\n", "", 0, true},
      // Found by fuzzing: read as the text 0", it went back as 0' with
      // the next save of any other slot.
      {"an unquoted text with a quote in it", std::string("0\",0\r\n"), "", 0, true},
  };
  for (const Case& c : cases) {
    const CheckedOperatorFile read = ParseOperatorFile(good + c.line2 + good);
    EXPECT_EQ(read.slots[0].id, 12) << c.what;
    EXPECT_EQ(read.slots[2].id, 12) << c.what << ": the next line is read on its own";
    EXPECT_EQ(read.unread_lines, c.unread ? std::vector<int>{2} : std::vector<int>{}) << c.what;
    if (c.unread) {
      EXPECT_EQ(read.slots[1].text, std::string(20, ' ')) << c.what;
      // Cuts off the line end, which is two characters in each unread row; the row with a bare LF
      // is a readable one.
      EXPECT_EQ(read.slots[1].unread_line, c.line2.substr(0, c.line2.size() - 2)) << c.what;
    } else {
      EXPECT_EQ(read.slots[1].text, c.text) << c.what;
      EXPECT_TRUE(read.slots[1].unread_line.empty()) << c.what;
    }
    EXPECT_EQ(read.slots[1].id, c.id) << c.what;
  }
}

TEST(OperatorFile, AnyFileIsWrittenBackAsFortyLinesKeepingUnreadLines) {
  const std::string good = "\"ABC John Smith      \",12\r\n";
  // Whatever the input's length, 40 lines come out. The long case has 46 lines and loses the last
  // 6; the unread line takes up slot 1, so 38 empty lines follow the good one.
  struct Case {
    const char* what;
    std::string content;
    std::string written;
  } cases[] = {
      {"empty", "", EmptyLines(40)},
      {"short, Ctrl-Z at the end", good + "\x1a", good + EmptyLines(39)},
      {"long", good + EmptyLines(45), good + EmptyLines(39)},
      {"an unread line", "junk, here\r\n" + good, "junk, here\r\n" + good + EmptyLines(38)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatOperatorFile(ParseOperatorFile(c.content).slots), c.written) << c.what;
  }
}

}  // namespace
}  // namespace qor
