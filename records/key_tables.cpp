/*
 * Reads, checks and builds the text of the key tables. ParseKeyTables takes items from one
 * SequentialReader strictly in file order: the table count, then all entry counts, then the
 * entries, so the counts alone decide which table an entry belongs to. The Escape check runs last,
 * over the finished tables. DefaultKeyTablesFile writes the same layout from a constant list.
 */
#include "records/key_tables.h"

#include <algorithm>

#include "base/errors.h"
#include "base/sequential.h"

namespace qor {
namespace {

// Only the end of the file throws; an item that is there but empty is returned. An empty key name
// therefore passes, while ParseKeyTables refuses an empty code itself.
std::string RequireItem(SequentialReader& reader, std::string_view file_name, const std::string& what) {
  std::optional<std::string> item = reader.Next();
  if (!item) throw Error(std::string(file_name) + ": the key tables end before " + what);
  return *item;
}

int RequireCount(SequentialReader& reader, std::string_view file_name, const std::string& what) {
  if (reader.AtEnd()) throw Error(std::string(file_name) + ": the key tables end before " + what);
  const int count = reader.ReadInteger();
  // The table count later sizes a vector, where a negative number would turn into a huge unsigned
  // size.
  if (count < 0) {
    throw Error(std::string(file_name) + ": " + what + " is negative (" + std::to_string(count) + ")");
  }
  return count;
}

// Has the leading blank that PaddedKeyCode gives, so that "27" and " 27" in a file both match.
constexpr std::string_view kEscapeCode = " 27";
constexpr std::string_view kEscapeName = "ESC";

[[noreturn]] void Refuse(std::string_view file_name, const std::string& why) {
  throw Error(std::string(file_name) + ": " + why);
}

// Every "Press <Esc>" wait answers to table 1 alone: the Escape key must
// be named ESC there, or no program can be left.
void RequireEscapeInTableOne(const KeyTables& tables, std::string_view file_name) {
  auto named_esc = [](const KeyTableEntry& entry) { return entry.name == kEscapeName; };
  if (tables.empty() || std::none_of(tables[0].begin(), tables[0].end(), named_esc))
    Refuse(file_name, "table 1 has no ESC key, and the programs cannot be left without it");
  // The lookup takes the first entry of a code.
  const auto escape = std::find_if(tables[0].begin(), tables[0].end(), [](const KeyTableEntry& entry) {
    return PaddedKeyCode(entry.code) == kEscapeCode;
  });
  if (escape != tables[0].end() && escape->name == kEscapeName) return;
  if (escape != tables[0].end())
    Refuse(file_name, "table 1 names the Escape key (27) \"" + QuoteForDisplay(escape->name) +
                          "\" before its entry ESC");
  // Reached only when no entry has the code 27. The none_of test above has made sure that some
  // entry is named ESC, so esc can be dereferenced.
  const auto esc = std::find_if(tables[0].begin(), tables[0].end(), named_esc);
  Refuse(file_name, "table 1 gives the name ESC to the key code \"" + QuoteForDisplay(esc->code) +
                        "\", not to the Escape key (27)");
}

// Code text and name of every default key, table by table; within a table
// in the order the lookup's binary search needs.
struct DefaultKey {
  int table;
  const char* code;
  const char* name;
};
// Must stay grouped by ascending table number: the file marks no table at its entries, and they
// are written in this order.
constexpr DefaultKey kDefaultKeys[] = {
    {1, "27", "ESC"},   {2, "43", "PLUS"},  {3, "9", "TAB"},     {4, "072", "UP"},   {4, "080", "DOWN"},
    {5, "45", "HYPHEN"}, {6, "42", "STAR"}, {7, "075", "LFT"},   {7, "077", "RHT"},  {8, "073", "PGUP"},
    {8, "081", "PGDN"}, {9, "32", "SPCBR"}, {10, "13", "CR"},
};
constexpr int kDefaultKeyTables = 10;

}  // namespace

std::string DefaultKeyTablesFile() {
  SequentialWriter writer;
  writer.Number(kDefaultKeyTables).EndLine();
  // Gives the counts 1, 1, 1, 2, 1, 1, 2, 2, 1, 1, which add up to the 13 entries written below.
  for (int table = 1; table <= kDefaultKeyTables; ++table)
    writer.Number(std::count_if(std::begin(kDefaultKeys), std::end(kDefaultKeys),
                                [table](const DefaultKey& key) { return key.table == table; }));
  writer.EndLine();
  for (const DefaultKey& key : kDefaultKeys) writer.Text(key.code).Text(key.name).EndLine();
  return writer.Content();
}

bool IsKeyCode(std::string_view code) {
  const std::size_t first = code.find_first_not_of(' ');
  if (code.size() > 3 || first == std::string_view::npos) return false;
  const std::string_view digits = code.substr(first);
  // The digits run to the end of the code, so a blank after the number, as in "9 ", fails here.
  if (digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
  // An extended key: 0, then its scan code.
  if (digits.front() == '0') return digits.find_first_not_of('0') != std::string_view::npos;
  // At most three digits, the first not 0, so stoi cannot overflow and the value is at least 1:
  // "255" passes, "256" does not.
  return std::stoi(std::string(digits)) <= 255;
}

KeyTables ParseKeyTables(std::string content, std::string_view file_name) {
  SequentialReader reader(std::move(content), std::string(file_name));
  const int table_count = RequireCount(reader, file_name, "the number of tables");
  std::vector<int> entry_counts;
  for (int t = 1; t <= table_count; ++t) {
    entry_counts.push_back(RequireCount(reader, file_name, "the entry count of table " + std::to_string(t)));
  }
  std::vector<std::vector<KeyTableEntry>> tables(table_count);
  for (int t = 1; t <= table_count; ++t) {
    for (int e = 1; e <= entry_counts[t - 1]; ++e) {
      const std::string place = "entry " + std::to_string(e) + " of table " + std::to_string(t);
      KeyTableEntry entry;
      entry.code = RequireItem(reader, file_name, "the code of " + place);
      entry.name = RequireItem(reader, file_name, "the name of " + place);
      // IsKeyCode would refuse an empty code too; the separate test gives a plainer message.
      if (entry.code.empty()) Refuse(file_name, place + " has an empty key code");
      if (!IsKeyCode(entry.code))
        Refuse(file_name, place + " has the key code \"" + QuoteForDisplay(entry.code) +
                              "\", which no key gives: a code is a character code 1 to 255 or 0 and a scan code, in "
                              "at most three characters, blanks only before");
      tables[t - 1].push_back(std::move(entry));
    }
  }
  RequireEscapeInTableOne(tables, file_name);
  return tables;
}

std::string PaddedKeyCode(std::string_view code) {
  // Three blanks in front make even an empty code long enough for substr: "9" becomes "   9",
  // whose last three characters are "  9". A code of more than three characters loses its front.
  std::string padded = "   " + std::string(code);
  return padded.substr(padded.size() - 3);
}

}  // namespace qor
