#pragma once
// How the programs guard a shared file while they change it: what a
// reader that never writes takes to read it whole (network/locked_reading.h).
// Each shared file's scope is its row of the catalogue (records/catalogue.h).

namespace qor {

enum class LockScope {
  kNone,        // not at all: the file is only ever replaced whole, by rename
  kWholeFile,   // record 1 stands for the file ("Qd2.Mas", the operator and company files); a save of
                // record 1 alone may take its save lock instead (lock_names.h): both are held
  kEachRecord,  // each record for itself (the sales files, and any record-by-record update)
  kUnlocked,    // whole records written without a lock (departments, prices): read settled
};

}  // namespace qor
