#include "records/category_sales.h"

#include "base/record.h"
#include "filetable/file_table.h"

namespace qor {

CategorySalesRecord DecodeCategorySales(std::string bytes, const std::string& file_name, long record) {
  CategorySalesRecord sales;
  sales.stored.bytes = bytes;
  RecordReader reader(std::move(bytes), file_name, record);
  for (auto* items : {&sales.sales, &sales.pieces, &sales.tickets})
    for (Decimal& item : *items) item = reader.Number();
  return sales;
}

std::string EncodeCategorySales(const CategorySalesRecord& sales, const std::string& file_name, long record,
                                int length) {
  RecordWriter writer(file_name, record, length, sales.stored.bytes);
  for (const auto* items : {&sales.sales, &sales.pieces, &sales.tickets})
    for (const Decimal& item : *items) writer.Number(item);
  return writer.Bytes();
}

CategorySalesFile::CategorySalesFile(platform::FileSystem& files, const FileTable& table, int row,
                                     platform::Access access)
    : file_(files, table, row, access) {}

CategorySalesRecord CategorySalesFile::Read(CategoryKey key) {
  std::string bytes = file_.Read(key.Record());
  return file_.Noting([&] { return DecodeCategorySales(std::move(bytes), file_.Name(), key.Record()); });
}

void CategorySalesFile::Write(CategoryKey key, const CategorySalesRecord& sales) {
  file_.Write(key.Record(),
              file_.Noting([&] { return EncodeCategorySales(sales, file_.Name(), key.Record(), file_.Length()); }));
  file_.File().Flush();
}

}  // namespace qor
