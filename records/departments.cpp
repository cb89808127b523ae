/*
 * Converts department records to bytes and back, and reads, writes and prepares saves for the
 * department file. Both conversions go through the twenty items in one fixed order and must change
 * together. Preparing a save only returns the encoded records; writing them is left to the caller.
 */
#include "records/departments.h"

#include <utility>

#include "base/record.h"
#include "filetable/file_table.h"

namespace qor {

std::string EncodeDepartmentRecord(const DepartmentRecord& record, const std::string& file_name, long number,
                                   int length) {
  RecordWriter writer(file_name, number, length, record.stored.bytes);
  writer.Text(record.carried).Text(record.name).Number(record.tax_code).Text(record.sequence);
  for (const Decimal& item : record.unused) writer.Number(item);
  writer.Integer(record.max_pieces)
      .Text(record.tag_printing)
      .Text(record.ticket_printing)
      .Number(record.ticket_sequencing);
  return writer.Bytes();
}

DepartmentRecord DecodeDepartmentRecord(std::string bytes, const std::string& file_name, long number) {
  DepartmentRecord record;
  // Has to come before the move into the reader, which leaves bytes unspecified.
  record.stored.bytes = bytes;
  RecordReader reader(std::move(bytes), file_name, number);
  record.carried = reader.Text();
  record.name = reader.Text();
  record.tax_code = reader.Number();
  record.sequence = reader.Text();
  for (Decimal& item : record.unused) item = reader.Number();
  record.max_pieces = reader.Integer();
  record.tag_printing = reader.Text();
  record.ticket_printing = reader.Text();
  record.ticket_sequencing = reader.Number();
  return record;
}

DepartmentFile::DepartmentFile(platform::FileSystem& files, const FileTable& table, platform::Access access)
    : file_(files, table, file_row::kDepartments, access) {}

DepartmentRecord DepartmentFile::Read(long number) {
  std::string bytes = file_.Read(number);
  return file_.Noting([&] { return DecodeDepartmentRecord(std::move(bytes), file_.Name(), number); });
}

void DepartmentFile::Write(long number, const DepartmentRecord& record) {
  file_.Write(number,
              file_.Noting([&] { return EncodeDepartmentRecord(record, file_.Name(), number, file_.Length()); }));
}

std::vector<EncodedRecord> DepartmentFile::EncodeDepartmentSave(int department, const BuiltDepartment& built,
                                                                const DepartmentRecord& master_now) const {
  // Record 20 takes the department's items except the sequence. Its stored bytes are replaced too:
  // built.record carries those of the department, and encoding over them would give record 20 the
  // department's number forms and trailing bytes.
  DepartmentRecord master = built.record;
  master.sequence = built.master_sequence;
  master.stored = master_now.stored;
  auto encoded = [&](long number, const DepartmentRecord& record) {
    return EncodedRecord{file_.Name(), file_.Length(), number, file_.Noting([&] {
                           return EncodeDepartmentRecord(record, file_.Name(), number, file_.Length());
                         })};
  };
  // The list is built from left to right, and if either record throws no list is returned, so the
  // caller never holds half a save.
  return {encoded(department, built.record), encoded(kMasterSequenceRecord, master)};
}

DepartmentNamesRead ReadDepartmentNames(DepartmentFile& file) {
  DepartmentNamesRead read;
  for (int department = 1; department <= kDepartments; ++department) {
    // The try is inside the loop so that a bad record costs only its own name: the assignment is
    // not reached and the name stays empty.
    try {
      read.names[department] = file.Read(department).name;
    } catch (const Error& damaged) {
      // With records 3 and 7 both damaged, the text about record 3 is kept.
      if (read.fault.empty()) read.fault = damaged.what();
    }
  }
  return read;
}

}  // namespace qor
