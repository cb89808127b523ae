/*
 * Reads and writes the price list file and the price change file, which share one numbering of
 * records by category and department. Each record type has a pair of functions that turn it into
 * bytes and back, and the file classes add the record number and the open file. Write stores a
 * record at once and flushes it, while PlanWrite only returns the write for the caller to carry
 * out. OpenPriceFile and ClosePriceFile pair the opening and closing with ClearSharedFile.
 */
#include "programs/pricelist/price_file.h"

#include <utility>

#include "base/record.h"
#include "filetable/file_table.h"
#include "network/shared_files.h"

namespace qor {

// Each department takes ten records in a row: category 1 of department 1 is record 1, category 10
// is 10, and category 1 of department 2 is 11. Categories must stay within 1 to 10, since category
// 11 of department 1 would also give 11.
long PriceRecordNumber(int category, int department) { return 10L * department + category - 10; }

std::string PriceRecordBytes(const PriceRecord& record, const std::string& file_name, long number, int length) {
  RecordWriter writer(file_name, number, length);
  // name[0] stands apart from the numbered items, which start at 1. Names and amounts alternate in
  // the first loop, and the pieces follow as a block of their own.
  writer.Text(record.carried).Integer(0).Text(record.name[0]);
  for (int item = 1; item <= kPriceItems; ++item) writer.Text(record.name[item]).Number(record.amount[item]);
  for (int item = 1; item <= kPriceItems; ++item) writer.Integer(record.pieces[item]);
  return writer.Bytes();
}

PriceRecord PriceRecordFrom(std::string bytes, const std::string& file_name, long number) {
  RecordReader reader(std::move(bytes), file_name, number);
  PriceRecord record;
  record.carried = reader.Text();
  // Steps over the integer after carried. Its value is not kept, so writing the record back puts 0
  // there.
  reader.Integer();
  record.name[0] = reader.Text();
  for (int item = 1; item <= kPriceItems; ++item) {
    record.name[item] = reader.Text();
    record.amount[item] = reader.Number();
  }
  for (int item = 1; item <= kPriceItems; ++item) record.pieces[item] = reader.Integer();
  return record;
}

// The length is a constant here, whereas price records take theirs from the file table.
std::string PriceChangeRecordBytes(const PriceChangeRecord& record, const std::string& file_name, long number) {
  return RecordWriter(file_name, number, kPriceChangeRecordLength)
      .Text(record.mark)
      .Text(record.category_name)
      .Integer(record.item3)
      .Number(record.item4)
      .Bytes();
}

PriceChangeRecord PriceChangeRecordFrom(std::string bytes, const std::string& file_name, long number) {
  RecordReader reader(std::move(bytes), file_name, number);
  PriceChangeRecord record;
  record.mark = reader.Text();
  record.category_name = reader.Text();
  record.item3 = reader.Integer();
  record.item4 = reader.Number();
  return record;
}

PriceFile::PriceFile(platform::FileSystem& files, const FileTable& table, platform::Access access) {
  FileNames names = FileParameters(table, file_row::kPriceList);
  name_ = names.data;
  length_ = names.record_length;
  file_ = files.OpenRandom(name_, length_, access);
}

PriceRecord PriceFile::Read(int category, int department) {
  const long number = PriceRecordNumber(category, department);
  return PriceRecordFrom(file_->Read(number), name_, number);
}

void PriceFile::Write(int category, int department, const PriceRecord& record) {
  const long number = PriceRecordNumber(category, department);
  file_->Write(number, PriceRecordBytes(record, name_, number, length_));
  file_->Flush();
}

// The result points at this object's open file, so the file must stay open until the write is
// done.
RecordWrite PriceFile::PlanWrite(int category, int department, const PriceRecord& record) {
  const long number = PriceRecordNumber(category, department);
  return {file_.get(), number, PriceRecordBytes(record, name_, number, length_)};
}

std::string PriceChangeFileName(const FileTable& table) {
  // Only the first two characters of the price list's name are used: "ABCD" would give "AB"
  // followed by kPriceChangeFile.
  return FileParameters(table, file_row::kPriceList).data.substr(0, 2) + kPriceChangeFile;
}

// The file is opened by name_, so the class must declare name_ before file_; members are
// initialised in the order of declaration.
PriceChangeFile::PriceChangeFile(platform::FileSystem& files, const FileTable& table, platform::Access access)
    : name_(PriceChangeFileName(table)),
      file_(files.OpenRandom(name_, kPriceChangeRecordLength, access)) {}

PriceChangeRecord PriceChangeFile::Read(int category, int department) {
  const long number = PriceRecordNumber(category, department);
  return PriceChangeRecordFrom(file_->Read(number), name_, number);
}

void PriceChangeFile::Write(int category, int department, const PriceChangeRecord& record) {
  const long number = PriceRecordNumber(category, department);
  file_->Write(number, PriceChangeRecordBytes(record, name_, number));
  file_->Flush();
}

RecordWrite PriceChangeFile::PlanWrite(int category, int department, const PriceChangeRecord& record) {
  const long number = PriceRecordNumber(category, department);
  return {file_.get(), number, PriceChangeRecordBytes(record, name_, number)};
}

PriceFile OpenPriceFile(Context& ctx, platform::Access access) {
  PriceFile file(ctx.services.files, ctx.file_table, access);
  ClearSharedFile(ctx, file.Name());
  return file;
}

void ClosePriceFile(Context& ctx, PriceFile& file) {
  // The name is still needed after the file is closed, so Name() must keep working then.
  file.Close();
  ClearSharedFile(ctx, file.Name());
}

PriceRecord ReadPriceRecord(PriceFile& file, int category, int department) {
  return file.Read(category, department);
}

void WritePriceRecord(PriceFile& file, int category, int department, const PriceRecord& record) {
  file.Write(category, department, record);
}

}  // namespace qor
