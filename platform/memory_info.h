#pragma once
// How much memory the machine has free, for the grid's "!" line.

namespace qor::platform {

// Bytes of memory available to programs without swapping; 0 when unknown.
long long AvailableMemoryBytes();

}  // namespace qor::platform
