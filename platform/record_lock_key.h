#pragma once
// The lock of one record of one data file, as every station of the
// installation names it. The point-of-sale programs form the same
// 16-character names for the same records, so the name must not change.

#include <compare>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace qor::platform {

struct RecordLockKey {
  static constexpr long kLastRecord = 0xFFFF;  // what four hexadecimal digits can name

  char drive = 'C';
  std::string base;       // the file's name part, 1 to 8 characters, upper case
  std::string extension;  // 0 to 3 characters, upper case
  long record = 0;        // 0 to 65535

  // The lock of a record of a file: the name upper-cased, as DOS keeps
  // directory names. Error when the record is not 0 to 65535.
  static RecordLockKey Of(const DosName& file, long record);
  // The key a 16-character record lock name names (a journal's); Error
  // saying what is wrong when it names none.
  static RecordLockKey FromName(std::string_view name);

  // The 16-character record lock name: the drive letter, the 8 name and 3
  // extension characters blank padded, no dot, and the record number as
  // four upper-case hexadecimal digits, low byte first: record 1 of
  // F:Qd2.Mas is "FQD2     MAS0100", record 258 ends in "0201".
  std::string Name() const;
  // The locked file's DOS name, "F:QD2.MAS".
  std::string DataFile() const;
  // Its name without the drive, "QD2.MAS", as its lock file ".QD2.MAS.lck" spells it.
  std::string FileName() const;

  auto operator<=>(const RecordLockKey&) const = default;
};

}  // namespace qor::platform
