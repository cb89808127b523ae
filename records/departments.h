#pragma once
// The department file: the parameters of the ten departments that the
// point-of-sale stations print and number their tickets by, and record 20
// with the master sequence. The file of file-table row 13 (file_row::
// kDepartments, default "QdP11.Trn", 128 bytes); records 1 to 10 are
// departments 1 to 10.
// docs/formats.md, "Department record".

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/decimal.h"
#include "base/record.h"
#include "filetable/file_table.h"
#include "platform/files.h"
#include "records/category_key.h"
#include "records/table_file.h"

namespace qor {

inline constexpr long kMasterSequenceRecord = 20;
inline constexpr int kHighestTaxCode = 10;

// The three switches are stored as "0"/"-1" texts (tag and ticket printing)
// and as the number 0/-1 (ticket sequencing); zero means enabled.
inline constexpr const char* kSwitchOn = "0";
inline constexpr const char* kSwitchOff = "-1";

// Twenty items, always read and written together in this order.
struct DepartmentRecord {
  std::string carried;             // item 1: not ours, kept as read
  std::string name;                // item 2: upper case
  Decimal tax_code;                // item 3: 0 to 10
  std::string sequence;            // item 4: digits; "0" when sequencing is off;
                                   //   the master sequence in record 20
  std::array<Decimal, 12> unused;  // items 5 to 16: not read here
  std::int16_t max_pieces = 0;     // item 17
  std::string tag_printing;        // item 18
  std::string ticket_printing;     // item 19
  Decimal ticket_sequencing;       // item 20
  StoredBytes stored{};            // as read: a write keeps what it does not change

  bool TagPrintingOn() const { return tag_printing == kSwitchOn; }
  bool TicketPrintingOn() const { return ticket_printing == kSwitchOn; }
  bool TicketSequencingOn() const { return ticket_sequencing.IsZero(); }
  bool operator==(const DepartmentRecord&) const = default;
};

// The record's bytes: `length` bytes, or Error naming the file and
// record when the items do not fit.
std::string EncodeDepartmentRecord(const DepartmentRecord& record, const std::string& file_name, long number,
                                   int length);
// Throws DamagedRecord naming the file and record.
DepartmentRecord DecodeDepartmentRecord(std::string bytes, const std::string& file_name, long number);

// A saved department: record d, and the same items with the master
// sequence as record 20.
struct BuiltDepartment {
  DepartmentRecord record;      // what record d gets
  std::string master_sequence;  // what record 20 gets as its item 4
};

// The department file of the file table, open while one job works on it.
class DepartmentFile {
 public:
  DepartmentFile(platform::FileSystem& files, const FileTable& table, platform::Access access);
  DepartmentRecord Read(long number);
  // What saving department d writes: record d, then the same items with
  // the master sequence as record 20, over record 20 as the file holds it
  // now (`master_now`). Both are encoded here, so a record that does not
  // fit is refused before anything is written.
  std::vector<EncodedRecord> EncodeDepartmentSave(int department, const BuiltDepartment& built,
                                                  const DepartmentRecord& master_now) const;
  void Write(long number, const DepartmentRecord& record);
  const std::string& Name() const { return file_.Name(); }

 private:
  TableFile file_;
};

// The names of departments 1 to 10 (index 0 unused), as the pick lists
// show them.
using DepartmentNames = std::array<std::string, kDepartments + 1>;

// Item 2 of records 1 to 10. A record that cannot be read leaves its name
// empty and the others are still read; the first such fault is kept for
// the caller to show.
struct DepartmentNamesRead {
  DepartmentNames names;
  std::string fault;  // empty when every record was read
};
DepartmentNamesRead ReadDepartmentNames(DepartmentFile& file);

}  // namespace qor
