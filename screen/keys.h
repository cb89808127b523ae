#pragma once
// Key names: the installation's key tables (records/key_tables.h) turn a
// struck key's code text ("27", "072") into the name the screens ask for
// ("ESC", "UP"). The mask an input is given chooses the tables it answers
// to.

#include <optional>
#include <string>
#include <string_view>

#include "context/context.h"
#include "records/key_tables.h"

namespace qor {

// The message of the stop when a mask enables a table the installation
// does not have.
inline constexpr std::string_view kUndefinedTableMessage = " TABLE STRING REFERS TO UNDEFINED TABLE";

// Reads the key tables file into ctx.input.key_tables (ParseKeyTables); a
// missing file throws Error naming it too.
void LoadKeyTables(Context& ctx, std::string_view file_name);

// The name of the code in table t (from 1). A table beyond the loaded ones
// stops the program (FatalStop); standard error adds the mask
// that enabled it and how many tables the file has.
std::optional<std::string> LookupKey(const Context& ctx, std::string_view code, int table,
                                     std::string_view mask = {});

// The name from the first table the mask enables that has the code: a
// mask character other than "0" enables the table of its position.
std::optional<std::string> MapKeyName(const Context& ctx, std::string_view mask, std::string_view code);

}  // namespace qor
