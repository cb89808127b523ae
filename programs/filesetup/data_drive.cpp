// The data-drive assignment and the saves of the table: every rewrite of
// the table file replaces it in one step (temporary file, flush, rename)
// under the lock of its record 1, so that a reader meets the old table or
// the new one and a failed write leaves the old one whole.

#include <optional>
#include <string>

#include "frame/lock_waits.h"
#include "network/shared_files.h"
#include "programs/filesetup/file_setup.h"
#include "screen/field_input.h"
#include "screen/screen.h"

namespace qor {

namespace {

using namespace file_column;

// The drive typed, or nothing on Esc. A wrong answer asks again with the
// same keys.
std::optional<char> AskDataDrive(Context& ctx, std::string_view key_table_mask) {
  while (true) {
    ShowPrompt(ctx, "Drive Where Data Files Will Reside (A-Z)");
    const InputResult typed = InputField(ctx, 43, 24, "A", 1, 0, {.key_table_mask = key_table_mask});
    if (typed.EndedBy("ESC")) return std::nullopt;
    if (const std::optional<char> letter = DriveLetterOf(typed.input_value)) return letter;
  }
}

}  // namespace

FileTable MergedTable(FileTable now, const FileTable& as_read, const FileTable& edited) {
  for (int row = 1; row <= kFileTableRows; ++row)
    for (int column : {kDataDrive, kIndexDrive, kRecordLimit})
      if (edited.fields[row][column] != as_read.fields[row][column])
        now.fields[row][column] = edited.fields[row][column];
  SetBuiltInColumns(now);
  return now;
}

void SaveChangedTable(Context& ctx, const FileSetupState& state) {
  platform::FileSystem& files = ctx.services.files;
  try {
    RewriteUnderFileLock(ctx, kFileTableName, [&] {
      // A table that is gone or empty meanwhile is written as this
      // station has it.
      const std::string now = files.Exists(kFileTableName) ? files.ReadText(kFileTableName, kLargestFileTable) : "";
      const FileTable base = now.empty() ? state.as_read : ParseFileTable(now, true);
      const std::string content = FormatFileTable(MergedTable(base, state.as_read, state.table));
      if (content != now) files.ReplaceText(kFileTableName, content);
    });
  } catch (const Error& unsaved) {
    ShowFileError(ctx, unsaved);
  }
}

void AssignDataDrive(Context& ctx, FileSetupState& state, std::string_view key_table_mask) {
  const std::optional<char> drive = AskDataDrive(ctx, key_table_mask);
  if (!drive) return;
  PrintCentred(ctx, 12, std::string(" Assigning Data Files To Drive ") + *drive + " ", 2);
  ctx.services.terminal.Present(ctx.screen);
  FileTable table;
  const RecordsUsed used = LoadAndSizeTable(table, SizingMode::kInitialise, *drive, ctx.services.files);
  try {
    RewriteUnderFileLock(ctx, kFileTableName, [&] { ctx.services.files.ReplaceText(kFileTableName, FormatFileTable(table)); });
  } catch (const Error& unsaved) {
    ShowFileError(ctx, unsaved);
    return;
  }
  // Only a table that is written is this run's table.
  state.default_drive = *drive;
  state.table = table;
  state.used = used;
  state.sizing_needed = false;
}

}  // namespace qor
