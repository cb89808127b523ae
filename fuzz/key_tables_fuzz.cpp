// The key tables loader: a file it accepts has table 1 with ESC and no
// empty key code, and every table it has answers a lookup; any other file
// is refused with an error naming it.

#include <cstdint>

#include "base/errors.h"
#include "fuzz/fuzz_support.h"
#include "screen/keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using qor::fuzz::Require;
  qor::KeyTables tables;
  try {
    tables = qor::ParseKeyTables(qor::fuzz::Bytes(data, size), "Qd3.Mas");
  } catch (const qor::Error&) {
    return 0;
  }
  Require(!tables.empty(), "an accepted file has a table 1");
  bool escape = false;
  for (const auto& table : tables)
    for (const qor::KeyTableEntry& entry : table) {
      Require(!entry.code.empty(), "an accepted entry has a key code");
      escape = escape || (&table == &tables[0] && entry.name == "ESC");
    }
  Require(escape, "table 1 of an accepted file has ESC");
  return 0;
}
