/*
 * Turns department records into the bytes of the department file and back, and builds the record
 * that a saved form stands for. The constructor takes the file name and record length from the
 * file table and keeps them for later encoding. A save runs from BuildDepartmentRecord, which
 * checks and converts the form's text, to WriteDepartment, which stores the department's record
 * and the master sequence record together.
 */
#include "programs/pricelist/department_file.h"

#include <utility>

#include "base/record.h"
#include "filetable/file_table.h"
#include "programs/pricelist/record_writes.h"

namespace qor {

namespace {

std::string Trimmed(const std::string& text) {
  // Only spaces count as padding: "   123" has its first digit at 3 and its last at 5, so 5 - 3 +
  // 1 = 3 characters stay.
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool ReadsAsZero(const std::string& text) { return Decimal::FromText(text).IsZero(); }

}  // namespace

std::string DepartmentRecordBytes(const DepartmentRecord& record, const std::string& file_name, long number,
                                  int length) {
  RecordWriter writer(file_name, number, length);
  // This order is the record's layout. DepartmentRecordFrom must read the same fields in the same
  // order, so the two change together.
  writer.Text(record.carried).Text(record.name).Number(record.tax_code).Text(record.sequence);
  for (const Decimal& item : record.unused) writer.Number(item);
  writer.Integer(record.max_pieces)
      .Text(record.tag_printing)
      .Text(record.ticket_printing)
      .Number(record.ticket_sequencing);
  return writer.Bytes();
}

DepartmentRecord DepartmentRecordFrom(std::string bytes, const std::string& file_name, long number) {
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

std::string UpperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::optional<BuiltDepartment> BuildDepartmentRecord(const DepartmentRecord& read, const DepartmentForm& form) {
  // Starting from a copy of the record read lets carried pass through, as no form row supplies it.
  BuiltDepartment built{read, Trimmed(form.master_sequence)};
  DepartmentRecord& record = built.record;
  record.tax_code = Decimal::FromText(form.tax_code);
  if (record.tax_code > Decimal(kHighestTaxCode)) return std::nullopt;

  record.name = UpperCase(form.name);
  record.max_pieces = static_cast<std::int16_t>(Decimal::FromText(form.max_pieces).ToInteger16());
  record.ticket_printing = form.ticket_printing == "Y" ? kSwitchOn : kSwitchOff;
  record.tag_printing = form.tag_printing == "Y" ? kSwitchOn : kSwitchOff;
  record.ticket_sequencing = form.ticket_sequencing == "Y" ? 0 : -1;
  // The sequences are kept as their digits; the form shows them
  // right-justified.
  record.sequence = Trimmed(form.department_sequence);
  // Relies on ticket_sequencing being set above, where 0 means on and -1 means off.
  if (!record.TicketSequencingOn()) record.sequence = "0";
  // Two zero sequences switch sequencing off even when the form says "Y"; a master of "77" with a
  // department sequence of "0" keeps it on.
  if (ReadsAsZero(built.master_sequence) && ReadsAsZero(record.sequence)) record.ticket_sequencing = -1;
  record.unused.fill(Decimal());
  return built;
}

DepartmentFile::DepartmentFile(platform::FileSystem& files, const FileTable& table, platform::Access access) {
  FileNames names = FileParameters(table, file_row::kDepartments);
  name_ = names.data;
  length_ = names.record_length;
  file_ = files.OpenRandom(name_, length_, access);
}

DepartmentRecord DepartmentFile::Read(long number) {
  return DepartmentRecordFrom(file_->Read(number), name_, number);
}

void DepartmentFile::Write(long number, const DepartmentRecord& record) {
  file_->Write(number, DepartmentRecordBytes(record, name_, number, length_));
}

void DepartmentFile::WriteDepartment(int department, const BuiltDepartment& built) {
  // The master sequence record is a whole copy of this department's record with only sequence
  // replaced.
  DepartmentRecord master = built.record;
  master.sequence = built.master_sequence;
  // Both records are encoded before WriteAllOrNone starts, so an encoding that throws leaves the
  // file untouched.
  std::string department_bytes = DepartmentRecordBytes(built.record, name_, department, length_);
  std::string master_bytes = DepartmentRecordBytes(master, name_, kMasterSequenceRecord, length_);
  WriteAllOrNone({{file_.get(), department, std::move(department_bytes)},
                  {file_.get(), kMasterSequenceRecord, std::move(master_bytes)}});
}

std::string NumberDigit(int number) { return std::to_string(number % 10); }

}  // namespace qor
