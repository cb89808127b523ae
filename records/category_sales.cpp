#include "records/category_sales.h"

#include "base/record.h"
#include "filetable/file_table.h"

namespace qor {

CategorySalesRecord DecodeCategorySales(std::string bytes, const std::string& file_name, long record) {
  RecordReader reader(std::move(bytes), file_name, record);
  CategorySalesRecord sales;
  for (auto* items : {&sales.sales, &sales.pieces, &sales.tickets})
    for (Decimal& item : *items) item = reader.Number();
  return sales;
}

std::string EncodeCategorySales(const CategorySalesRecord& sales, const std::string& file_name, long record,
                                int length) {
  RecordWriter writer(file_name, record, length);
  for (const auto* items : {&sales.sales, &sales.pieces, &sales.tickets})
    for (const Decimal& item : *items) writer.Number(item);
  return writer.Bytes();
}

CategorySalesFile::CategorySalesFile(platform::FileSystem& files, const FileTable& table, int row,
                                     platform::Access access) {
  FileNames names = FileParameters(table, row);
  name_ = names.data;
  length_ = names.record_length;
  file_ = files.OpenRandom(name_, length_, access);
}

CategorySalesRecord CategorySalesFile::Read(CategoryKey key) {
  return DecodeCategorySales(file_->Read(key.Record()), name_, key.Record());
}

void CategorySalesFile::Write(CategoryKey key, const CategorySalesRecord& sales) {
  file_->Write(key.Record(), EncodeCategorySales(sales, name_, key.Record(), length_));
  file_->Flush();
}

}  // namespace qor
