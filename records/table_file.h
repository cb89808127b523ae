#pragma once
// A random-access file found through a row of the file table. Its record
// length is the row's, so a record that cannot be decoded or does not fit
// may be the row's fault as much as the file's: such a message says where
// the length came from.

#include <memory>
#include <string>

#include "base/errors.h"
#include "base/record.h"
#include "filetable/file_table.h"
#include "platform/files.h"

namespace qor {

class TableFile {
 public:
  TableFile(platform::FileSystem& files, const FileTable& table, int row, platform::Access access);

  const std::string& Name() const { return name_; }
  int Length() const { return length_; }
  platform::RandomFile& File() { return *file_; }
  std::string Read(long number) { return file_->Read(number); }
  void Write(long number, const std::string& bytes) { file_->Write(number, bytes); }
  void Close() { file_.reset(); }

  // Runs the decode or encode of one record; a damaged or refused record
  // it throws is thrown on with where the record length came from.
  template <class Code>
  auto Noting(Code code) const -> decltype(code()) {
    try {
      return code();
    } catch (const DamagedRecord& damaged) {
      throw DamagedRecord(damaged.what() + LengthSource());
    } catch (const Error& refused) {
      throw Error(refused.what() + LengthSource());
    }
  }

 private:
  std::string LengthSource() const;  // "; record length 128 from row 13 of Qd1.Mas"

  std::string name_;
  int length_;
  int row_;
  std::unique_ptr<platform::RandomFile> file_;
};

}  // namespace qor
