// The program's start after the key tables and the date: a new table when
// there is none, then the menu.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "forms/boxes.h"
#include "forms/menu.h"
#include "network/shared_files.h"
#include "programs/filesetup/file_setup.h"
#include "screen/field_input.h"
#include "screen/screen.h"

namespace qor {

namespace {

constexpr const char* kMakerLine = "QOR Back Office";

// The values match the digits typed at the menu, and the range check there needs them to run
// unbroken from kDisplay to kAssign.
enum MenuOption { kDisplay = 1, kChange, kPrint, kAssign };

void ShowSetupTitle(Context& ctx) {
  ClearFrom(ctx, 2, 1);
  ShowTitle(ctx, kSetupTitle, kMakerLine, ctx.system.start_date);
}

void ShowMenu(Context& ctx, const FileSetupState& state) {
  ShowSetupTitle(ctx);
  DrawFrame(ctx, 3, 1, 5, 80, false);
  DrawFrame(ctx, 5, 1, 15, 80, true);
  PrintCentred(ctx, 4, "   QOR SYSTEM FILE SETUP   ", 2);
  PrintCentred(ctx, 7, "1  Display File Parameters ", 0);
  PrintCentred(ctx, 9, "2  Change File Parameters  ", 0);
  PrintCentred(ctx, 11, "3  Print File Parameters   ", 0);
  PrintCentred(ctx, 13, "4  Assign Data Drive (A-Z) ", 0);
  ShowMessage(ctx, state.menu_message);
  ShowPrompt(ctx, "Enter Option");
}

// Missing or empty: the program makes a new table. Anything else in its
// place (a link, a FIFO, a directory) is named at once, as the file layer
// refuses it, and left as it is for the user to see to.
bool TableIsMissing(Context& ctx) {
  try {
    platform::FileSystem& files = ctx.services.files;
    if (!files.Exists(kFileTableName)) return true;
    if (const std::optional<std::uint64_t> size = files.Size(kFileTableName)) return *size == 0;
    files.ReadText(kFileTableName);
  } catch (const Error& refused) {
    ShowFileError(ctx, refused);
  }
  return false;
}

void RunJob(Context& ctx, FileSetupState& state, int option) {
  if (option == kAssign) {
    ClearFrom(ctx, 2, 1);
    ShowMessage(ctx, " <Esc> ");
    AssignDataDrive(ctx, state, "1");
    return;
  }
  if (!ReadTableForJob(ctx, state)) return;
  if (option == kDisplay) DisplayFileParameters(ctx, state);
  if (option == kChange) ChangeFileParameters(ctx, state);
  if (option == kPrint) PrintFileParameters(ctx, state);
}

}  // namespace

bool ReadTableForJob(Context& ctx, FileSetupState& state) {
  try {
    state.as_read = ParseFileTable(ctx.services.files.ReadText(kFileTableName, kLargestFileTable), true);
  } catch (const Error& unreadable) {
    ShowFileError(ctx, unreadable);
    return false;
  }
  state.table = state.as_read;
  if (state.sizing_needed) {
    ShowMessage(ctx, " SIZING FILES... ");
    ctx.services.terminal.Present(ctx.screen);
    state.used = LoadAndSizeTable(state.table, SizingMode::kRefresh, state.default_drive, ctx.services.files);
    state.sizing_needed = false;
  } else {
    SetBuiltInColumns(state.table);
  }
  ClearSharedFile(ctx, kFileTableName);
  return true;
}

void FileSetupMenu(Context& ctx, FileSetupState& state) {
  while (true) {
    ShowMenu(ctx, state);
    state.menu_message = " <Esc> ";
    const InputResult typed = InputField(ctx, 15, 24, "PI", 1, 0, {.key_table_mask = "1"});
    if (typed.EndedBy("ESC")) return;
    const int option = std::atoi(typed.input_value.c_str());
    if (option >= kDisplay && option <= kAssign) RunMenuJob(ctx, [&] { RunJob(ctx, state, option); });
  }
}

void FileSetup(Context& ctx) {
  FileSetupState state;
  ShowSetupTitle(ctx);
  if (TableIsMissing(ctx)) {
    ClearFrom(ctx, 2, 1);
    PrintCentred(ctx, 12, " Setup File Not Found ", 2);
    // No key leaves the question: a new table needs a drive.
    AssignDataDrive(ctx, state, "");
  }
  FileSetupMenu(ctx, state);
}

}  // namespace qor
