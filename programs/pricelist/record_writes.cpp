/*
 * Saves a batch of records by reading all the old bytes first, then writing and flushing; on a
 * platform::Error it restores what was written and rethrows.
 */
#include "programs/pricelist/record_writes.h"

#include <algorithm>

namespace qor {

namespace {

// Flushes each file once, however many of the first count writes go to it.
void FlushEach(const std::vector<RecordWrite>& writes, std::size_t count) {
  std::vector<platform::RandomFile*> flushed;
  for (std::size_t i = 0; i < count; ++i) {
    platform::RandomFile* file = writes[i].file;
    if (std::find(flushed.begin(), flushed.end(), file) != flushed.end()) continue;
    file->Flush();
    flushed.push_back(file);
  }
}

// Best effort: the failure the user is told about is the first one.
void PutBack(const std::vector<RecordWrite>& writes, const std::vector<std::string>& old, std::size_t written) {
  try {
    for (std::size_t i = written; i-- > 0;) writes[i].file->Write(writes[i].number, old[i]);
    FlushEach(writes, written);
  } catch (const platform::Error&) {
  }
}

}  // namespace

void WriteAllOrNone(const std::vector<RecordWrite>& writes) {
  std::vector<std::string> old;
  // Read before the first write, so a failing read throws with the files untouched.
  for (const RecordWrite& write : writes) old.push_back(write.file->Read(write.number));
  std::size_t written = 0;
  try {
    for (; written < writes.size(); ++written) {
      const RecordWrite& write = writes[written];
      write.file->Write(write.number, write.bytes);
    }
    FlushEach(writes, writes.size());
  } catch (const platform::Error&) {
    // written counts completed writes: 2 when the third fails, all of them when a flush fails.
    PutBack(writes, old, written);
    throw;
  }
}

}  // namespace qor
