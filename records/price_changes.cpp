/*
 * Converts price change records to and from their bytes and reads or writes them in a file on the
 * price list's drive. Both ways of saving share EncodePriceChangeRecord: PriceChangeFile writes
 * its result at once, while EncodePriceChange hands it back with file name, length and number and
 * opens nothing. The record number comes from the category key.
 */
#include "records/price_changes.h"

#include <utility>

#include "base/record.h"
#include "filetable/file_table.h"

namespace qor {

std::string EncodePriceChangeRecord(const PriceChangeRecord& record, const std::string& file_name, long number) {
  return RecordWriter(file_name, number, kPriceChangeRecordLength, record.stored.bytes)
      .Text(record.mark)
      .Text(record.category_name)
      .Integer(record.item3)
      .Number(record.item4)
      .Bytes();
}

PriceChangeRecord DecodePriceChangeRecord(std::string bytes, const std::string& file_name, long number) {
  PriceChangeRecord record;
  // Copied before the move below gives the bytes to the reader; a later encode starts from this
  // copy.
  record.stored.bytes = bytes;
  RecordReader reader(std::move(bytes), file_name, number);
  record.mark = reader.Text();
  record.category_name = reader.Text();
  record.item3 = reader.Integer();
  record.item4 = reader.Number();
  return record;
}

std::string PriceChangeFileName(const FileTable& table) {
  // The first two characters are the drive and its colon: "C:QdP1.Mas" gives "C:QdP0.Trn".
  return FileParameters(table, file_row::kPriceList).data.substr(0, 2) + kPriceChangeFile;
}

EncodedRecord EncodePriceChange(const FileTable& table, CategoryKey key, const PriceChangeRecord& record) {
  const std::string name = PriceChangeFileName(table);
  return {name, kPriceChangeRecordLength, key.Record(), EncodePriceChangeRecord(record, name, key.Record())};
}

PriceChangeFile::PriceChangeFile(platform::FileSystem& files, const FileTable& table, platform::Access access)
    : name_(PriceChangeFileName(table)),
      file_(platform::OpenRandomUpTo(files, name_, kPriceChangeRecordLength, access, kLargestPriceChangeFile)) {}

PriceChangeRecord PriceChangeFile::Read(CategoryKey key) {
  return DecodePriceChangeRecord(file_->Read(key.Record()), name_, key.Record());
}

void PriceChangeFile::Write(CategoryKey key, const PriceChangeRecord& record) {
  // The record is encoded before the file's Write is entered, so items that do not fit throw with
  // the file unchanged.
  file_->Write(key.Record(), EncodePriceChangeRecord(record, name_, key.Record()));
  file_->Flush();
}

}  // namespace qor
