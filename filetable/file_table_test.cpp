/*
 * Checks the names and record lengths taken from the file table, the errors a damaged row gives,
 * and the table's way to text and back. The tests of damage start from the default table on drive
 * C, or its text, and spoil a part of it, with row 13 as the row they look at. Error messages are
 * mostly compared in full, so their wording and the row number in them are fixed here.
 */
#include "filetable/file_table.h"

#include <gtest/gtest.h>

#include "platform/files.h"

namespace qor {
namespace {

TEST(FileParameters, NamesTheDataIndexAndMapFilesOfARow) {
  FileTable table = DefaultFileTable('C');
  // Columns 1 and 2 are the data and index drives. Two different letters show that the index and
  // map follow the second one and the data file the first.
  table.fields[8][1] = "D";
  table.fields[8][2] = "E";
  // Row 1 has a key on a single drive, row 8 has its files on two drives, and rows 3 and 13 have
  // key length 0, so their index, map and key length stay empty.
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
  // The default table has a blank here. With a valid drive letter in its place, only the key
  // length of 0 still keeps the index name empty.
  table.fields[3][2] = "C";
  EXPECT_EQ(FileParameters(table, 3).index, "");
}

// A damaged table is named as the source of a bad file name or record
// length, so that the fault is looked for in the table, not in the file.
TEST(FileParameters, ADamagedRowIsNamedAsTheSourceOfTheFault) {
  // Row 13 is "QdP11.Trn" with length 128, no key and a blank index drive. Key length 1 in the
  // last case therefore makes FileParameters build an index name, which fails on that blank drive.
  // The name in the third case is split into two literals because "\x1b1" would be read as one
  // longer hexadecimal escape.
  struct Case {
    int column;
    const char* field;
    const char* message;
  } cases[] = {
      {1, "", "Bad file name \":QdP11.Trn\": character ':' is not allowed; the name comes from row 13 of Qd1.Mas"},
      {5, "", "Bad file name \"C:\": the name is empty; the name comes from row 13 of Qd1.Mas"},
      {5, "QdP\x1b" "1.Trn",
       "Bad file name \"C:QdP\\x1b1.Trn\": character '\\x1b' is not allowed; the name comes from row 13 of Qd1.Mas"},
      {4, "1r8",
       "The record length \"1r8\" of C:QdP11.Trn is not a whole number from 0 to 32767; it comes from row 13 of "
       "Qd1.Mas"},
      {4, "99999",
       "The record length \"99999\" of C:QdP11.Trn is not a whole number from 0 to 32767; it comes from row 13 of "
       "Qd1.Mas"},
      {4, "-128",
       "The record length \"-128\" of C:QdP11.Trn is not a whole number from 0 to 32767; it comes from row 13 of "
       "Qd1.Mas"},
      {6, "1", "Bad file name \" :QdP11.IDX\": the drive must be a letter; the name comes from row 13 of Qd1.Mas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    FileTable table = DefaultFileTable('C');
    table.fields[13][c.column] = c.field;
    try {
      FileParameters(table, 13);
      // Reached only when no Error was thrown; it marks the case as failed and lets the remaining
      // cases run.
      ADD_FAILURE() << "taken";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// Whatever one byte of a row becomes, the row either gives names and a
// record length a file can have, or an error naming the row.
TEST(FileParameters, AnyCorruptedByteOfARowGivesUsableValuesOrNamesTheRow) {
  const std::string good = FormatFileTable(DefaultFileTable('C'));
  std::size_t row_start = 0;
  // Twelve rows of seven lines come before row 13, so this passes 84 line ends; the 2 steps over
  // carriage return and line feed.
  for (int line = 1; line <= 12 * 7; ++line) row_start = good.find("\r\n", row_start) + 2;
  std::size_t row_end = row_start;
  for (int line = 1; line <= 7; ++line) row_end = good.find("\r\n", row_end) + 2;
  for (std::size_t at = row_start; at < row_end; ++at) {
    // The range from row_start to row_end takes in the quotes and line ends as well, so a changed
    // byte can also join or split fields. One of the 256 values is the byte already there, which
    // covers the intact row.
    for (int value = 0; value < 256; ++value) {
      std::string content = good;
      content[at] = static_cast<char>(value);
      // Stands outside the try block: parsing has to accept any content, and an exception from it
      // fails the test.
      const FileTable table = ParseFileTable(content, false);
      try {
        const FileNames names = FileParameters(table, 13);
        EXPECT_NO_THROW(platform::ParseDosName(names.data, 'C')) << names.data;
        EXPECT_TRUE(names.record_length >= 0 && names.record_length <= 32767);
      } catch (const Error& e) {
        // Both kinds of message end this way, "the name comes from" and "it comes from". An
        // exception of a type other than Error is not caught and fails the test too.
        EXPECT_TRUE(std::string(e.what()).ends_with("comes from row 13 of Qd1.Mas")) << e.what();
      }
    }
  }
}

TEST(FileParameters, ATruncatedTableNamesTheRowOfTheMissingName) {
  const std::string whole = FormatFileTable(DefaultFileTable('C'));
  // Half the text ends before row 13, so its drive and name are both empty and the data name is
  // only ":".
  const FileTable table = ParseFileTable(whole.substr(0, whole.size() / 2), false);
  try {
    FileParameters(table, 13);
    ADD_FAILURE() << "taken";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()),
              "Bad file name \":\": character ':' is not allowed; the name comes from row 13 of Qd1.Mas");
  }
}

TEST(FileTableFile, IsOneQuotedFieldPerLineAndReadsBack) {
  FileTable table = DefaultFileTable('C');
  std::string content = FormatFileTable(table);
  // Numbers are quoted like the other fields, and the record limit 15000 stands before the record
  // length 256.
  const std::string first_row = "\"Customer Master\"\r\n\"C\"\r\n\"C\"\r\n\"15000\"\r\n\"256\"\r\n\"QdC2.Mas\"\r\n\"10\"\r\n";
  EXPECT_EQ(content.substr(0, first_row.size()), first_row);
  int lines = 0;
  for (std::size_t at = 0; (at = content.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(lines, 140);
  EXPECT_EQ(ParseFileTable(content, true).fields, table.fields);

  // Without descriptions, column 0 is empty but the names must still be in column 5, in the last
  // row as in the first: the dropped item was read, not left for the next column.
  FileTable kept = ParseFileTable(content, false);
  EXPECT_EQ(kept.fields[1][0], "");
  EXPECT_EQ(kept.fields[1][5], "QdC2.Mas");
  EXPECT_EQ(kept.fields[20][5], "QdP4.Trn");
}

TEST(FileTableFile, ShortTableReadsMissingFieldsAsEmpty) {
  // Only three items exist, so column 2 is the last one filled and column 3 the first to come back
  // empty.
  FileTable table = ParseFileTable("\"Customer Master\"\r\n\"C\"\r\n\"C\"\r\n", true);
  EXPECT_EQ(table.fields[1][2], "C");
  EXPECT_EQ(table.fields[1][3], "");
  EXPECT_EQ(table.fields[20][5], "");
  // A row that names no file has no file parameters; the error says so.
  EXPECT_THROW(FileParameters(table, 20), Error);
}

}  // namespace
}  // namespace qor
