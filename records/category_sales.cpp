/*
 * Turns category sales records into bytes and back, and reads and writes them at the record number
 * the key gives. Items are told apart by position alone, so encoding and decoding must walk the
 * same three arrays in the same order. Decoding keeps the bytes it read and encoding hands them to
 * the writer, which is how unchanged items keep their stored form.
 */
#include "records/category_sales.h"

#include <utility>

#include "base/record.h"
#include "filetable/file_table.h"

namespace qor {

std::string EncodeCategorySalesRecord(const CategorySalesRecord& record, const std::string& file_name, long number,
                                      int length) {
  RecordWriter writer(file_name, number, length, record.stored.bytes);
  for (const auto* items : {&record.sales, &record.pieces, &record.tickets})
    for (const Decimal& item : *items) writer.Number(item);
  return writer.Bytes();
}

CategorySalesRecord DecodeCategorySalesRecord(std::string bytes, const std::string& file_name, long number) {
  CategorySalesRecord record;
  // Copied first, because the move into the reader below leaves bytes unspecified.
  record.stored.bytes = bytes;
  RecordReader reader(std::move(bytes), file_name, number);
  for (auto* items : {&record.sales, &record.pieces, &record.tickets})
    for (Decimal& item : *items) item = reader.Number();
  return record;
}

CategorySalesFile::CategorySalesFile(platform::FileSystem& files, const FileTable& table, int row,
                                     platform::Access access)
    : file_(files, table, row, access) {}

CategorySalesRecord CategorySalesFile::Read(CategoryKey key) {
  std::string bytes = file_.Read(key.Record());
  return file_.Noting([&] { return DecodeCategorySalesRecord(std::move(bytes), file_.Name(), key.Record()); });
}

void CategorySalesFile::Write(CategoryKey key, const CategorySalesRecord& sales) {
  // The encoding is an argument, so it finishes or throws before the file is touched.
  file_.Write(key.Record(),
              file_.Noting([&] { return EncodeCategorySalesRecord(sales, file_.Name(), key.Record(), file_.Length()); }));
  file_.File().Flush();
}

}  // namespace qor
