#pragma once
// The installation's key tables file "Qd3.Mas", in the current directory:
// the tables that name the keys a program answers to, each a list of key
// code texts ("27", "072") and their names ("ESC", "UP"), in the
// sequential-file form. The start-up loads it (screen/keys.h).
// docs/formats.md, "The installation's text files".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// The installation's key tables file.
inline constexpr const char* kKeyTablesFileName = "Qd3.Mas";
// Ten tables of a few short entries: a larger file holds no key tables.
inline constexpr std::uint64_t kLargestKeyTables = 64 * 1024;

struct KeyTableEntry {
  std::string code;  // key code text, "27" or "072"
  std::string name;  // "ESC", "UP"
};
using KeyTables = std::vector<std::vector<KeyTableEntry>>;  // table t at index t - 1

// The table count, each table's entry count, then code text and name of
// every entry, split over lines in any way. A short file, an entry whose
// code no key gives (IsKeyCode), or a table 1 without the Escape key named
// "ESC" (which every wait for <Esc> needs) throws Error naming the file,
// and the table and entry at fault; the name is for messages.
KeyTables ParseKeyTables(std::string content, std::string_view file_name);
// The key tables file of a new installation: the ten default tables, ESC
// in table 1, then PLUS, TAB, UP and DOWN, HYPHEN, STAR, LFT and RHT, PGUP
// and PGDN, SPCBR, CR.
std::string DefaultKeyTablesFile();

// Whether a code text is one a struck key gives: a character code 1 to 255
// or "0" and a scan code, in at most three characters, with blanks only
// before the digits (" 13", "9", "072").
bool IsKeyCode(std::string_view code);

// The code text right-justified to three characters, as tables compare it.
std::string PaddedKeyCode(std::string_view code);

}  // namespace qor
