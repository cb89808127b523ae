/*
 * Holds the catalogue to the rules its callers rely on: full cover of the built-in file table, a
 * fixed order, and first contents that pass their own checks. Damaged records are given to the
 * checks as raw bytes, and the findings compared word for word. Placing is tried against tables
 * changed field by field, and with no table at all.
 */
#include "records/catalogue.h"

#include <gtest/gtest.h>

#include <set>

#include "filetable/file_table.h"
#include "base/errors.h"
#include "base/hex_for_tests.h"

namespace qor {
namespace {

// A row added to the built-in file table is a file the installation may
// hold: the data checker and the backup know it only through its row here.
TEST(Catalogue, HasOneRowForEveryRowOfTheFileTableThatNamesAFile) {
  for (int row = 1; row <= kFileTableRows; ++row) {
    // A row of the built-in table may name no file, which its record length shows; such a row
    // needs no catalogue entry.
    if (BuiltInFileOf(row).record_length <= 0) continue;
    const SharedFile* file = SharedFileOfRow(row);
    // Has to stop the test, since the next line reads through the pointer.
    ASSERT_NE(file, nullptr) << "row " << row << " (" << BuiltInFileOf(row).file << ") has no row in the catalogue";
    EXPECT_EQ(file->row, row);
  }
  std::set<int> rows;
  for (const SharedFile& file : Catalogue())
    if (file.IsRowFile()) {
      EXPECT_TRUE(rows.insert(file.row).second) << "row " << file.row << " twice";
    }
}

TEST(Catalogue, TheFileTableComesFirstAndEachCompanionAfterItsRow) {
  ASSERT_TRUE(IsFileTable(Catalogue().front()));
  // Stays 0 until the first row of the table is met, so a start-up file placed after that point
  // fails the comparison with 0.
  int last_row = 0;
  for (const SharedFile& file : Catalogue()) {
    if (!file.InTable()) {
      EXPECT_EQ(last_row, 0) << file.name << ": the start-up files come before the table's rows";
      continue;
    }
    if (file.IsCompanion()) {
      // The entry just before must carry the same row number: the price list sets 3, and the price
      // change file must then be 3 as well.
      EXPECT_EQ(file.row, last_row) << file.name;
    }
    // Equal numbers are allowed because a companion repeats its row; a row file that stands twice
    // is caught by the test above.
    EXPECT_GE(file.row, last_row) << "the rows in their order";
    last_row = file.row;
  }
}

// What a new installation starts with is whole by the catalogue's own
// checks: record by record for a record file.
TEST(Catalogue, WhatANewInstallationHoldsPassesItsCheck) {
  const FileTable table = DefaultFileTable('C');
  for (const SharedFile& file : Catalogue()) {
    // Files that are not made, or whose content is not checked, have nothing to compare.
    if (!file.fresh || !file.check) continue;
    const std::string name = Place(file, &table)->name;
    const std::string content = file.fresh();
    if (file.form == FileForm::kText) {
      EXPECT_EQ(file.check(name, 0, content), ContentDamages{}) << name;
      continue;
    }
    const int length = Place(file, &table)->record_length;
    // A remainder would be a cut-off last record, which the loop below would pass over. A file
    // that starts without records has size 0, passes here and runs the loop no times.
    ASSERT_EQ(content.size() % length, 0u) << name;
    // Records count from 1 and bytes from 0: with a length of 64, record 2 starts at byte 64.
    for (long record = 1; record * length <= static_cast<long>(content.size()); ++record)
      EXPECT_EQ(file.check(name, record, content.substr((record - 1) * length, length)), ContentDamages{})
          << name << " record " << record;
  }
}

// A record that does not decode is a damage found, named by item and byte.
TEST(Catalogue, ADamagedRecordIsFoundNotThrown) {
  // The first two cases fail in the decoder, which names the byte where the item starts, counted
  // from 1. In 01 58 05 41 the second text claims 5 characters at byte 3, but one is left. The
  // last two decode and fail a rule afterwards, so no byte is named: a password of 9 characters,
  // and the code "X" in record 3, which is station 2.
  struct Case {
    const SharedFile* file;
    long record;
    std::string bytes;
    ContentDamage found;
  } cases[] = {
      {SharedFileOfRow(file_row::kDepartments), 3, FromHex("01 58 05 41"),
       {3, "item 2", "a text runs past the record at byte 3"}},
      {SharedFileOfRow(file_row::kCashSales), 7, FromHex("02 40 0A", 128),
       {7, "item 1", "a number has a digit above 9 at byte 1"}},
      {SharedFileNamed("Qd2.Mas"), 1, FromHex("01 33 09 4C 4F 4E 47 50 41 53 53 58", 64),
       {1, "item 2", "the manager password is longer than 8 characters"}},
      {SharedFileNamed("Qd2.Mas"), 3, FromHex("02 31 33 01 58", 64),
       {3, "item 2", "the device code \"X\" of station 2 is not a number"}},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.file, nullptr);
    // The made-up file name must not show up in the findings, which name only record and item.
    const ContentDamages found = c.file->check("C:FILE.DAT", c.record, c.bytes);
    ASSERT_EQ(found.size(), 1u) << c.found.what;
    EXPECT_EQ(found[0].record, c.found.record);
    EXPECT_EQ(found[0].item, c.found.item);
    EXPECT_EQ(found[0].what, c.found.what);
  }
  // The first byte would claim a text of 255 characters in a record of 128, so an empty result
  // shows that the record was not decoded.
  EXPECT_EQ(SharedFileOfRow(file_row::kDepartments)->check("C:FILE.DAT", 15, std::string(128, '\xFF')),
            ContentDamages{})
      << "records 11 to 19 of the department file are not used";
}

TEST(Catalogue, APlacedRowTakesItsNameLimitAndSizeFromTheTable) {
  FileTable table = DefaultFileTable('C');
  // Moves the price list off the built-in drive, so that the names below can only come from the
  // table passed in.
  table.fields[file_row::kPriceList][file_column::kDataDrive] = "F";
  const std::optional<PlacedFile> prices = Place(*SharedFileOfRow(file_row::kPriceList), &table);
  ASSERT_TRUE(prices);
  EXPECT_EQ(prices->name, "F:QdP1.Mas");
  EXPECT_EQ(prices->record_length, 338);
  EXPECT_EQ(prices->record_limit, 110);
  EXPECT_EQ(prices->limit_source, " (row 3 of Qd1.Mas)");
  EXPECT_EQ(prices->largest, LargestFileSize(table, file_row::kPriceList));

  // The catalogue holds this name without a drive; Place must take the drive from the changed row
  // of the price list.
  const SharedFile& changes = *SharedFileNamed("QdP0.Trn");
  EXPECT_EQ(Place(changes, &table)->name, "F:QdP0.Trn") << "on the drive of the price list";
  EXPECT_EQ(Place(changes, nullptr), std::nullopt) << "no table, no row";
  table.fields[file_row::kPriceList][file_column::kRecordLength] = "0";
  EXPECT_EQ(Place(*SharedFileOfRow(file_row::kPriceList), &table), std::nullopt) << "a row that names no file";
  EXPECT_EQ(Place(changes, &table), std::nullopt) << "a companion goes with its row";
  // Unlike "0", which means no file, a length that is not a number is damage and throws, even when
  // only the companion is asked for.
  table.fields[file_row::kPriceList][file_column::kRecordLength] = "x";
  EXPECT_THROW(Place(changes, &table), Error) << "a damaged row";

  const std::optional<PlacedFile> stations = Place(*SharedFileNamed("Qd2.Mas"), nullptr);
  ASSERT_TRUE(stations) << "a file of fixed name needs no table";
  // One record for the count and one for each of 20 stations.
  EXPECT_EQ(stations->record_limit, 21);
}

}  // namespace
}  // namespace qor
