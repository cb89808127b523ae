#pragma once
// Key names: the installation's key tables turn a struck key's code text
// ("27", "072") into the name the screens ask for ("ESC", "UP"). The mask
// an input is given chooses the tables it answers to.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/context.h"

namespace qor {

// The message of the stop when a mask enables a table the installation
// does not have.
inline constexpr std::string_view kUndefinedTableMessage = " TABLE STRING REFERS TO UNDEFINED TABLE";

// The installation's key tables file.
inline constexpr const char* kKeyTablesFileName = "Qd3.Mas";
// Ten tables of a few short entries: a larger file holds no key tables.
inline constexpr std::uint64_t kLargestKeyTables = 64 * 1024;

// Reads the key tables file into ctx.input.key_tables: the table count,
// each table's entry count, then code text and name of every entry, split
// over lines in any way. A missing or short file, an entry whose code no
// key gives (IsKeyCode), or a table 1 without the Escape key named "ESC"
// (which every wait for <Esc> needs) throws Error naming the
// file, and the table and entry at fault.
void LoadKeyTables(Context& ctx, std::string_view file_name);
// The same reading of the file's content, for readers without a program
// run (the data checker); the name is for messages.
using KeyTables = std::vector<std::vector<KeyTableEntry>>;  // table t at index t - 1
KeyTables ParseKeyTables(std::string content, std::string_view file_name);

// Whether a code text is one a struck key gives: a character code 1 to 255
// or "0" and a scan code, in at most three characters, with blanks only
// before the digits (" 13", "9", "072").
bool IsKeyCode(std::string_view code);

// The code text right-justified to three characters, as tables compare it.
std::string PaddedKeyCode(std::string_view code);

// The name of the code in table t (from 1). A table beyond the loaded ones
// stops the program (FatalStop); standard error adds the mask
// that enabled it and how many tables the file has.
std::optional<std::string> LookupKey(const Context& ctx, std::string_view code, int table,
                                     std::string_view mask = {});

// The name from the first table the mask enables that has the code: a
// mask character other than "0" enables the table of its position.
std::optional<std::string> MapKeyName(const Context& ctx, std::string_view mask, std::string_view code);

}  // namespace qor
