/*
 * Turns a category's prices into one record and back, and moves such records between callers and
 * the price list file. EncodePriceRecord and DecodePriceRecord must visit the items in the same
 * order, since nothing in the record marks which item is which. PriceFile takes the file name and
 * record length from its TableFile and runs both codecs inside Noting, so their errors also tell
 * where the length came from.
 */
#include "records/price_list.h"

#include <utility>

#include "base/record.h"
#include "filetable/file_table.h"

namespace qor {

std::string EncodePriceRecord(const PriceRecord& record, const std::string& file_name, long number, int length) {
  RecordWriter writer(file_name, number, length, record.stored.bytes);
  writer.Text(record.carried).Integer(0).Text(record.name[0]);
  for (int item = 1; item <= kPriceItems; ++item) writer.Text(record.name[item]).Number(record.amount[item]);
  for (int item = 1; item <= kPriceItems; ++item) writer.Integer(record.pieces[item]);
  return writer.Bytes();
}

PriceRecord DecodePriceRecord(std::string bytes, const std::string& file_name, long number) {
  PriceRecord record;
  record.stored.bytes = bytes;
  RecordReader reader(std::move(bytes), file_name, number);
  record.carried = reader.Text();
  // Item 2 is dropped, but it must be read to bring the reader to the category name.
  reader.Integer();
  record.name[0] = reader.Text();
  for (int item = 1; item <= kPriceItems; ++item) {
    record.name[item] = reader.Text();
    record.amount[item] = reader.Number();
  }
  for (int item = 1; item <= kPriceItems; ++item) record.pieces[item] = reader.Integer();
  return record;
}

PriceFile::PriceFile(platform::FileSystem& files, const FileTable& table, platform::Access access)
    : file_(files, table, file_row::kPriceList, access) {}

PriceRecord PriceFile::Read(CategoryKey key) {
  std::string bytes = file_.Read(key.Record());
  return file_.Noting([&] { return DecodePriceRecord(std::move(bytes), file_.Name(), key.Record()); });
}

EncodedRecord PriceFile::Encode(CategoryKey key, const PriceRecord& record) const {
  return {file_.Name(), file_.Length(), key.Record(),
          file_.Noting([&] { return EncodePriceRecord(record, file_.Name(), key.Record(), file_.Length()); })};
}

void PriceFile::Write(CategoryKey key, const PriceRecord& record) {
  // Encoding comes first, so a record that is too long throws before the file is touched.
  EncodedRecord encoded = Encode(key, record);
  file_.Write(encoded.number, encoded.bytes);
  file_.File().Flush();
}

}  // namespace qor
