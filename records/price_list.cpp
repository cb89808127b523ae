#include "records/price_list.h"

#include <utility>

#include "base/record.h"
#include "filetable/file_table.h"

namespace qor {

std::string EncodePriceRecord(const PriceRecord& record, const std::string& file_name, long number, int length) {
  RecordWriter writer(file_name, number, length);
  writer.Text(record.carried).Integer(0).Text(record.name[0]);
  for (int item = 1; item <= kPriceItems; ++item) writer.Text(record.name[item]).Number(record.amount[item]);
  for (int item = 1; item <= kPriceItems; ++item) writer.Integer(record.pieces[item]);
  return writer.Bytes();
}

PriceRecord DecodePriceRecord(std::string bytes, const std::string& file_name, long number) {
  RecordReader reader(std::move(bytes), file_name, number);
  PriceRecord record;
  record.carried = reader.Text();
  reader.Integer();
  record.name[0] = reader.Text();
  for (int item = 1; item <= kPriceItems; ++item) {
    record.name[item] = reader.Text();
    record.amount[item] = reader.Number();
  }
  for (int item = 1; item <= kPriceItems; ++item) record.pieces[item] = reader.Integer();
  return record;
}

PriceFile::PriceFile(platform::FileSystem& files, const FileTable& table, platform::Access access) {
  FileNames names = FileParameters(table, file_row::kPriceList);
  name_ = names.data;
  length_ = names.record_length;
  file_ = files.OpenRandom(name_, length_, access);
}

PriceRecord PriceFile::Read(CategoryKey key) {
  return DecodePriceRecord(file_->Read(key.Record()), name_, key.Record());
}

EncodedRecord PriceFile::Encode(CategoryKey key, const PriceRecord& record) const {
  return {name_, length_, key.Record(), EncodePriceRecord(record, name_, key.Record(), length_)};
}

void PriceFile::Write(CategoryKey key, const PriceRecord& record) {
  file_->Write(key.Record(), EncodePriceRecord(record, name_, key.Record(), length_));
  file_->Flush();
}

}  // namespace qor
