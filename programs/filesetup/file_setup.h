#pragma once
// The file set-up program: the system file table shown, changed and
// printed ten rows a page, and every data file assigned to one drive. It
// is the only writer of the table; it creates, extends or deletes no data
// file.

#include <optional>
#include <string>
#include <string_view>

#include "context/context.h"
#include "programs/filesetup/file_sizing.h"

namespace qor {

// What one run keeps between the menu's jobs.
struct FileSetupState {
  FileTable table;    // all seven columns, as shown and changed
  FileTable as_read;  // the table file as the job read it, for the save
  RecordsUsed used;
  char default_drive = 'C';
  bool sizing_needed = true;  // the files are measured once a run
  std::string menu_message = " <Esc> ";
};

inline constexpr const char* kSetupTitle = "QOR System Setup";
inline constexpr int kRowsPerPage = 10;
inline constexpr int kPages = kFileTableRows / kRowsPerPage;

// After the program's own start: a new table when there is none, then the
// menu until Esc.
void FileSetup(Context& ctx);

void FileSetupMenu(Context& ctx, FileSetupState& state);
// The table file read for a job of the menu (and measured the first time);
// false, with the error shown, when it cannot be read.
bool ReadTableForJob(Context& ctx, FileSetupState& state);
void DisplayFileParameters(Context& ctx, FileSetupState& state);
void ChangeFileParameters(Context& ctx, FileSetupState& state);
void PrintFileParameters(Context& ctx, FileSetupState& state);
// The changed table written over the file as it is now (see MergedTable);
// a failure is shown and leaves the file as it was.
void SaveChangedTable(Context& ctx, const FileSetupState& state);
// Asks for the drive, answering to the keys of the mask, and writes a
// complete new table with every file on it. Esc (when the mask has it)
// changes nothing.
void AssignDataDrive(Context& ctx, FileSetupState& state, std::string_view key_table_mask);

// The answer to a drive question upper-cased, when it is one letter A to Z.
std::optional<char> DriveLetterOf(std::string_view answer);

// The line of a row and the totals line, as shown and printed.
std::string FileRowLine(const FileTable& table, int row, const Decimal& records_used);
std::string FileTotalsLine(const FileTotals& totals);

// The table to write: the file as it is now, with the drives and limits
// this station changed from `as_read` to `edited` put over it, and the
// built-in columns.
FileTable MergedTable(FileTable now, const FileTable& as_read, const FileTable& edited);

}  // namespace qor
