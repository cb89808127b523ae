/*
 * Turns a category sales record into its stored bytes and back, going through the three groups in
 * the same order both ways, so the order of these loops is the file format and must change in both
 * together.
 */
#include "programs/monthend/sales_record.h"

#include "base/record.h"

namespace qor {

// Department 7, category 3 gives 10 x 6 + 3 = 63.
long CategorySalesRecordNumber(int department, int category) { return 10L * (department - 1) + category; }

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

}  // namespace qor
