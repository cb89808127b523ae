#pragma once
// A save of several records, in one file or several, that the disk either
// takes whole or not at all.

#include <string>
#include <vector>

#include "platform/files.h"

namespace qor {

struct RecordWrite {
  platform::RandomFile* file;
  long number;
  std::string bytes;  // already encoded: nothing can be refused half-way
};

// Writes the records in order, then flushes their files. When a write or a
// flush fails, the records written so far get their old bytes back and the
// failure is thrown: a save that the disk refuses changes nothing.
void WriteAllOrNone(const std::vector<RecordWrite>& writes);

}  // namespace qor
