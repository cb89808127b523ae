#pragma once
// A plain POSIX tar archive (ustar), as `tar -tf` lists and `tar -xf`
// extracts it: each member a 512-byte header and its bytes padded to a
// whole block, two zero blocks at the end. Written member by member, read
// in memory.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"

namespace qor {

inline constexpr std::size_t kTarBlock = 512;
inline constexpr char kTarRegularFile = '0';
inline constexpr char kTarSymbolicLink = '2';

struct TarMember {
  std::string name;         // at most 100 bytes
  std::string content;
  char type = kTarRegularFile;
  std::string link;         // the target of a link member
  int mode = 0660;
  std::int64_t modified = 0;  // seconds since 1970
};

// The member's header and bytes. Error when the name or link
// does not fit its field.
std::string TarMemberBytes(const TarMember& member);
// The header alone, for a member of `size` bytes written after it (its
// content is not looked at), and the zero bytes that pad `size` bytes to a
// whole block: a member streamed into an archive.
std::string TarHeader(const TarMember& member, std::uint64_t size);
std::string TarPadding(std::uint64_t size);
// The end of an archive: two zero blocks.
std::string TarEnd();

// Every member of an archive, in order, links and directories included as
// they are (the caller decides what it accepts). A damaged archive (a
// header whose checksum is wrong, no ustar mark, a size that runs past the
// end, no end blocks) is a TarDamaged naming the member or the offset.
class TarDamaged : public Error {
 public:
  using Error::Error;
};
std::vector<TarMember> ReadTar(std::string_view archive);

}  // namespace qor
