#include "records/departments.h"

#include <utility>

#include "base/record.h"
#include "filetable/file_table.h"

namespace qor {

std::string EncodeDepartmentRecord(const DepartmentRecord& record, const std::string& file_name, long number,
                                   int length) {
  RecordWriter writer(file_name, number, length);
  writer.Text(record.carried).Text(record.name).Number(record.tax_code).Text(record.sequence);
  for (const Decimal& item : record.unused) writer.Number(item);
  writer.Integer(record.max_pieces)
      .Text(record.tag_printing)
      .Text(record.ticket_printing)
      .Number(record.ticket_sequencing);
  return writer.Bytes();
}

DepartmentRecord DecodeDepartmentRecord(std::string bytes, const std::string& file_name, long number) {
  RecordReader reader(std::move(bytes), file_name, number);
  DepartmentRecord record;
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

DepartmentFile::DepartmentFile(platform::FileSystem& files, const FileTable& table, platform::Access access) {
  FileNames names = FileParameters(table, file_row::kDepartments);
  name_ = names.data;
  length_ = names.record_length;
  file_ = files.OpenRandom(name_, length_, access);
}

DepartmentRecord DepartmentFile::Read(long number) {
  return DecodeDepartmentRecord(file_->Read(number), name_, number);
}

void DepartmentFile::Write(long number, const DepartmentRecord& record) {
  file_->Write(number, EncodeDepartmentRecord(record, name_, number, length_));
}

std::vector<EncodedRecord> DepartmentFile::EncodeDepartmentSave(int department, const BuiltDepartment& built) const {
  DepartmentRecord master = built.record;
  master.sequence = built.master_sequence;
  return {{name_, length_, department, EncodeDepartmentRecord(built.record, name_, department, length_)},
          {name_, length_, kMasterSequenceRecord, EncodeDepartmentRecord(master, name_, kMasterSequenceRecord, length_)}};
}

DepartmentNamesRead ReadDepartmentNames(DepartmentFile& file) {
  DepartmentNamesRead read;
  for (int department = 1; department <= kDepartments; ++department) {
    try {
      read.names[department] = file.Read(department).name;
    } catch (const platform::Error& damaged) {
      if (read.fault.empty()) read.fault = damaged.what();
    }
  }
  return read;
}

}  // namespace qor
