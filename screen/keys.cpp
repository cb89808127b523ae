/*
 * Loads the key tables into the context and turns a key's code into a name by walking the mask
 * from left to right, searching the table of each enabled position until one has the code.
 */
#include "screen/keys.h"

#include <algorithm>

#include "base/errors.h"

namespace qor {

void LoadKeyTables(Context& ctx, std::string_view file_name) {
  // The assignment happens only after parsing succeeds, so a file that throws leaves the earlier
  // tables in place.
  ctx.input.key_tables = ParseKeyTables(ctx.services.files.ReadText(file_name, kLargestKeyTables), file_name);
}

std::optional<std::string> LookupKey(const Context& ctx, std::string_view code, int table, std::string_view mask) {
  const auto& tables = ctx.input.key_tables;
  if (table < 1 || table > static_cast<int>(tables.size())) {
    throw FatalStop(std::string(kUndefinedTableMessage),
                    "the mask \"" + std::string(mask) + "\" enables table " + std::to_string(table) +
                                  ", " + std::string(kKeyTablesFileName) + " has " + std::to_string(tables.size()) +
                                  " key tables");
  }
  // Compared entry by entry rather than by halving: a table that is not
  // in code order still finds its keys.
  const std::string wanted = PaddedKeyCode(code);
  const auto& entries = tables[table - 1];
  const auto hit = std::find_if(entries.begin(), entries.end(),
                                [&](const KeyTableEntry& entry) { return PaddedKeyCode(entry.code) == wanted; });
  if (hit == entries.end()) return std::nullopt;
  return hit->name;
}

std::optional<std::string> MapKeyName(const Context& ctx, std::string_view mask, std::string_view code) {
  for (std::size_t i = 0; i < mask.size(); ++i) {
    if (mask[i] == '0') continue;
    // Positions count from 0 and tables from 1. A hit returns before later positions are checked,
    // so an undefined table further along stops the program only when the earlier ones miss.
    if (auto name = LookupKey(ctx, code, static_cast<int>(i) + 1, mask)) return name;
  }
  return std::nullopt;
}

}  // namespace qor
