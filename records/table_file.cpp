/*
 * Looks up a file's path and record length in one row of the file table, opens it, and keeps both
 * with the row number for use in messages.
 */
#include "records/table_file.h"

#include "filetable/file_table.h"

namespace qor {

TableFile::TableFile(platform::FileSystem& files, const FileTable& table, int row, platform::Access access)
    : row_(row) {
  FileNames names = FileParameters(table, row);
  name_ = names.data;
  length_ = names.record_length;
  file_ = platform::OpenRandomUpTo(files, name_, length_, access, LargestFileSize(table, row));
}

std::string TableFile::LengthSource() const {
  return "; record length " + std::to_string(length_) + " from row " + std::to_string(row_) + " of " +
         kFileTableName;
}

}  // namespace qor
