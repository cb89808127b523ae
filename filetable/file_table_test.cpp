#include "filetable/file_table.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

TEST(FileParameters, NamesTheDataIndexAndMapFilesOfARow) {
  FileTable table = DefaultFileTable('C');
  table.fields[8][1] = "D";
  table.fields[8][2] = "E";
  struct Case {
    int row;
    const char* data;
    const char* index;
    const char* map;
    int record_length;
    const char* key_length;
  } cases[] = {
      {1, "C:QdC2.Mas", "C:QdC2.IDX", "C:QdC2.MAP", 256, "10"},
      {3, "C:QdP1.Mas", "", "", 338, ""},
      {8, "D:QdA1.Trn", "E:QdA1.IDX", "E:QdA1.MAP", 128, "20"},
      {13, "C:QdP11.Trn", "", "", 128, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    FileNames names = FileParameters(table, c.row);
    EXPECT_EQ(names.data, c.data);
    EXPECT_EQ(names.index, c.index);
    EXPECT_EQ(names.map, c.map);
    EXPECT_EQ(names.record_length, c.record_length);
    EXPECT_EQ(names.key_length, c.key_length);
  }
}

TEST(FileParameters, RowThreeHasNoIndexEvenWithAnIndexDrive) {
  FileTable table = DefaultFileTable('C');
  table.fields[3][2] = "C";
  EXPECT_EQ(FileParameters(table, 3).index, "");
}

TEST(FileTableFile, IsOneQuotedFieldPerLineAndReadsBack) {
  FileTable table = DefaultFileTable('C');
  std::string content = FormatFileTable(table);
  const std::string first_row = "\"Customer Master\"\r\n\"C\"\r\n\"C\"\r\n\"15000\"\r\n\"256\"\r\n\"QdC2.Mas\"\r\n\"10\"\r\n";
  EXPECT_EQ(content.substr(0, first_row.size()), first_row);
  int lines = 0;
  for (std::size_t at = 0; (at = content.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(lines, 140);
  EXPECT_EQ(ParseFileTable(content, true).fields, table.fields);

  FileTable kept = ParseFileTable(content, false);
  EXPECT_EQ(kept.fields[1][0], "");
  EXPECT_EQ(kept.fields[1][5], "QdC2.Mas");
  EXPECT_EQ(kept.fields[20][5], "QdP4.Trn");
}

TEST(FileTableFile, ShortTableReadsMissingFieldsAsEmpty) {
  FileTable table = ParseFileTable("\"Customer Master\"\r\n\"C\"\r\n\"C\"\r\n", true);
  EXPECT_EQ(table.fields[1][2], "C");
  EXPECT_EQ(table.fields[1][3], "");
  EXPECT_EQ(table.fields[20][5], "");
  EXPECT_EQ(FileParameters(table, 20).record_length, 0);
}

}  // namespace
}  // namespace qor
