#include "records/company.h"

#include <gtest/gtest.h>

#include "context/fake_station.h"

namespace qor {
namespace {

CompanyFields Sample() {
  CompanyFields fields;
  const char* values[] = {"",
                          "7 ",
                          "ACME CLEANERS           ",
                          "12 MAIN ST                    ",
                          "SUITE 4                       ",
                          "SPRINGFIELD    ",
                          "IL",
                          "627011234 ",
                          "217-555-1234",
                          "JOHN SMITH                    ",
                          "MARY JONES                    ",
                          "kept 11",
                          " kept, 12 ",
                          "250 ",
                          "300 ",
                          "0   ",
                          "16",
                          "",
                          "18",
                          "19",
                          "  20",
                          "21ST"};
  for (int n = 1; n <= kCompanyFieldCount; ++n) fields.field[n] = values[n];
  return fields;
}

TEST(CompanyFile, IsOneLineOfTwentyOneQuotedFieldsAndReadsBack) {
  CompanyFields fields = Sample();
  std::string line = FormatCompanyFile(fields);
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
  EXPECT_EQ(back.field[3], "THE 'BEST', INC");
  EXPECT_EQ(back.field[4], "");
  EXPECT_EQ(back.field[21], "");
}

// The example of docs/formats.md.
TEST(CompanyFile, TheDocumentedExampleReadsAndWritesBack) {
  const std::string line =
      "\"7 \",\"ACME CLEANERS           \",\"12 MAIN ST                    \",\"SUITE 4                       \","
      "\"SPRINGFIELD    \",\"IL\",\"627011234 \",\"217-555-1234\",\"JOHN SMITH                    \","
      "\"MARY JONES                    \",\"kept 11\",\" kept, 12 \",\"250 \",\"300 \",\"0   \","
      "\"16\",\"\",\"18\",\"19\",\"  20\",\"21ST\"\r\n";
  EXPECT_EQ(ParseCompanyFile(line).field, Sample().field);
  EXPECT_EQ(FormatCompanyFile(Sample()), line);
}

TEST(CompanyFile, IsReadAndReplacedWholeInTheCurrentDirectory) {
  FakeStation station;
  WriteCompanyFile(station.files, Sample());
  EXPECT_EQ(station.files.Bytes("QdB1.Mas"), FormatCompanyFile(Sample())) << "names are case insensitive";
  EXPECT_EQ(ReadCompanyFile(station.files).field, Sample().field);
}

}  // namespace
}  // namespace qor
