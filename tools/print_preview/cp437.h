#pragma once
// The PC character set that printed text is written in.

#include <string>

namespace qor::preview {

// One byte of CP437 text as UTF-8; bytes below 128 are ASCII.
std::string Cp437ToUtf8(unsigned char byte);

}  // namespace qor::preview
