/*
 * Checks that the company line is formatted and parsed without loss, and that a lenient parse
 * reports what it went around. Most damage cases are made by altering one spot in a well-formed
 * line, so the expected field numbers follow from that one change. The last test goes through an
 * in-memory file system.
 */
#include "records/company.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/files.h"
#include "records/test_records.h"

namespace qor {
namespace {

TEST(CompanyFile, IsOneLineOfTwentyOneQuotedFieldsAndReadsBack) {
  CompanyFields fields = test::SampleCompany();
  std::string line = FormatCompanyFile(fields);
  // Field 1 takes 2 characters and field 2 takes 24; with two quotes and a comma each that is 5 +
  // 27 = 32.
  EXPECT_EQ(line.substr(0, 32), "\"7 \",\"ACME CLEANERS           \",");
  EXPECT_EQ(line.substr(line.size() - 8), "\"21ST\"\r\n");
  EXPECT_EQ(ParseCompanyFile(line).field, fields.field);
}

TEST(CompanyFile, ShortFileReadsEmptyFieldsAndQuotesCannotBreakIt) {
  CompanyFields fields = ParseCompanyFile("\"7\",\"ACME\"\r\n");
  EXPECT_EQ(fields.field[2], "ACME");
  EXPECT_EQ(fields.field[21], "");
  fields.field[3] = "THE \"BEST\", INC";
  CompanyFields back = ParseCompanyFile(FormatCompanyFile(fields));
  // Inner double quotes are written as single ones, so they cannot end the field early, and the
  // comma is kept because it stands inside the quotes. The empty field 4 shows that nothing
  // spilled over.
  EXPECT_EQ(back.field[3], "THE 'BEST', INC");
  EXPECT_EQ(back.field[4], "");
  EXPECT_EQ(back.field[21], "");
}

TEST(CompanyFile, DamageALenientReadWentAroundIsReportedByField) {
  const std::string whole = FormatCompanyFile(test::SampleCompany());
  // Changes the first match only. If the text is not found, replace throws, so a case cannot
  // quietly test an unaltered line.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string line = whole;
    line.replace(line.find(from), from.size(), to);
    return line;
  };
  auto fields = [](int first, int last) {
    std::vector<int> numbers;
    for (int n = first; n <= last; ++n) numbers.push_back(n);
    return numbers;
  };
  // In the case that lists 8 and 21, field 8 runs on to the opening quote of field 9, whose text
  // then counts as junk before the next comma. The later items each move up by one, which leaves
  // field 21 missing.
  struct Case {
    const char* what;
    std::string content;
    std::vector<int> damaged;
    int extra_items;
  } cases[] = {
      {"whole", whole, {}, 0},
      {"Ctrl-Z and blank lines at the end", whole + "\r\n\x1a", {}, 0},
      {"blanks after a closing quote", with("\"IL\",", "\"IL\"  ,"), {}, 0},
      {"empty", "", fields(1, 21), 0},
      {"short", "\"7\",\"ACME\"\r\n", fields(3, 21), 0},
      {"the last quote never closes", with("\"21ST\"", "\"21ST"), {21}, 0},
      {"a quote that never closes takes in the next field", with("\"217-555-1234\"", "\"217-555-1234"), {8, 21}, 0},
      {"junk after a closing quote", with("\"IL\",", "\"IL\"X,"), {6}, 0},
      {"a terminal command inside a field", with("SUITE 4", "SUITE\x1b[2J"), {4}, 0},
      {"a line end inside a field", with("SUITE 4", "SUITE\r\n4"), {4}, 0},
      {"two items too many", with("\"21ST\"", "\"21ST\",\"22\",23"), {}, 2},
  };
  for (const Case& c : cases) {
    const CheckedCompanyFile read = ParseCheckedCompanyFile(c.content);
    EXPECT_EQ(read.damage.fields, c.damaged) << c.what;
    EXPECT_EQ(read.damage.extra_items, c.extra_items) << c.what;
    EXPECT_EQ(read.fields.field, ParseCompanyFile(c.content).field) << c.what << ": read as the start-up reads it";
  }
}

// The example of docs/formats.md.
TEST(CompanyFile, TheDocumentedExampleReadsAndWritesBack) {
  // Field 12 holds a comma and outer blanks, field 17 is empty and field 20 starts with blanks;
  // all must survive both ways.
  const std::string line =
      "\"7 \",\"ACME CLEANERS           \",\"12 MAIN ST                    \",\"SUITE 4                       \","
      "\"SPRINGFIELD    \",\"IL\",\"627011234 \",\"217-555-1234\",\"JOHN SMITH                    \","
      "\"MARY JONES                    \",\"kept 11\",\" kept, 12 \",\"250 \",\"300 \",\"0   \","
      "\"16\",\"\",\"18\",\"19\",\"  20\",\"21ST\"\r\n";
  EXPECT_EQ(ParseCompanyFile(line).field, test::SampleCompany().field);
  EXPECT_EQ(FormatCompanyFile(test::SampleCompany()), line);
}

TEST(CompanyFile, IsReadAndReplacedWholeInTheCurrentDirectory) {
  platform::MemoryFileSystem files;
  WriteCompanyFile(files, test::SampleCompany());
  EXPECT_EQ(files.Bytes("QdB1.Mas"), FormatCompanyFile(test::SampleCompany())) << "names are case insensitive";
  EXPECT_EQ(ReadCompanyFile(files).field, test::SampleCompany().field);
}

}  // namespace
}  // namespace qor
