/*
 * Builds and parses ustar headers and the blocks that go with them. TarMemberBytes joins header,
 * content and padding, while TarHeader and TarPadding give the same pieces to a caller that
 * streams the content itself; either way TarEnd must come last. ReadTar walks from header to
 * header and throws TarDamaged at the first thing that does not fit. Writer and reader share the
 * field table and Checksum, so a change there affects both.
 */
#include "tools/backup/tar_archive.h"

#include <algorithm>
#include <cstdio>

namespace qor {

namespace {

// Offsets and sizes of the ustar header fields used here.
struct Field {
  std::size_t offset;
  std::size_t size;
};
constexpr Field kName{0, 100}, kMode{100, 8}, kOwner{108, 8}, kGroup{116, 8}, kSize{124, 12}, kModified{136, 12},
    kChecksum{148, 8}, kType{156, 1}, kLink{157, 100}, kMagic{257, 6}, kVersion{263, 2}, kPrefix{345, 155};

// Overwrites as many bytes as the text has, so the header keeps its length. Text longer than its
// field would run into the next one, so the length must be checked before the call.
void Put(std::string& header, Field field, std::string_view text) {
  header.replace(field.offset, text.size(), text);
}

// Octal digits filling the field but its last byte, which stays NUL.
void PutOctal(std::string& header, Field field, std::uint64_t value) {
  std::string digits(field.size - 1, '0');
  // Fills from the last digit leftwards: 8 in a 12-byte field becomes 00000000010. Eleven digits
  // reach one byte less than 8 GiB; anything still left in value then is an error.
  for (std::size_t i = digits.size(); i-- > 0 && value > 0; value >>= 3)
    digits[i] = static_cast<char>('0' + (value & 7));
  if (value > 0) throw Error("a tar header field of " + std::to_string(field.size) + " bytes is too small");
  Put(header, field, digits);
}

unsigned Checksum(std::string_view header) {
  unsigned sum = 0;
  // The checksum field counts as eight blanks whatever it holds, so the sum is the same before the
  // field is filled and when it is read back.
  for (std::size_t i = 0; i < kTarBlock; ++i)
    sum += i >= kChecksum.offset && i < kChecksum.offset + kChecksum.size ? ' ' : static_cast<unsigned char>(header[i]);
  return sum;
}

std::string_view Text(std::string_view header, Field field) {
  std::string_view text = header.substr(field.offset, field.size);
  // A field filled to its last byte has no NUL: find gives npos, and the minimum keeps the whole
  // field.
  return text.substr(0, std::min(text.find('\0'), text.size()));
}

// An octal field: digits, perhaps led by blanks and ended by NUL or blank.
bool ReadOctal(std::string_view header, Field field, std::uint64_t& value) {
  std::string_view text = header.substr(field.offset, field.size);
  std::size_t at = text.find_first_not_of(' ');
  if (at == std::string_view::npos) return false;
  value = 0;
  bool digits = false;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '7'; ++at, digits = true) {
    // Refuses before bits could be lost: from a value below 2^60, one more digit stays below 2^63,
    // which also fits the signed modified time.
    if (value >> 60) return false;
    value = value * 8 + static_cast<unsigned>(text[at] - '0');
  }
  for (; at < text.size(); ++at)
    if (text[at] != '\0' && text[at] != ' ') return false;
  return digits;
}

std::size_t Padded(std::size_t size) { return (size + kTarBlock - 1) / kTarBlock * kTarBlock; }

bool AllZero(std::string_view block) {
  return std::all_of(block.begin(), block.end(), [](char c) { return c == '\0'; });
}

}  // namespace

std::string TarMemberBytes(const TarMember& member) {
  std::string bytes = TarHeader(member, member.type == kTarRegularFile ? member.content.size() : 0);
  if (member.type != kTarRegularFile) return bytes;
  return bytes + member.content + TarPadding(member.content.size());
}

std::string TarPadding(std::uint64_t size) { return std::string(Padded(size) - size, '\0'); }

std::string TarHeader(const TarMember& member, std::uint64_t size) {
  if (member.name.empty() || member.name.size() > kName.size)
    throw Error("the name \"" + QuoteForDisplay(member.name) + "\" does not fit a tar header");
  if (member.link.size() > kLink.size)
    throw Error("the link of " + member.name + " does not fit a tar header");
  std::string header(kTarBlock, '\0');
  Put(header, kName, member.name);
  PutOctal(header, kMode, static_cast<std::uint64_t>(member.mode & 07777));
  PutOctal(header, kOwner, 0);
  PutOctal(header, kGroup, 0);
  PutOctal(header, kSize, size);
  PutOctal(header, kModified, static_cast<std::uint64_t>(std::max<std::int64_t>(member.modified, 0)));
  header[kType.offset] = member.type;
  Put(header, kLink, member.link);
  Put(header, kMagic, std::string_view("ustar\0", 6));
  Put(header, kVersion, "00");
  char checksum[8];
  // The sum is at most 504 * 255 + 256 = 128776, which is 373410 in octal, so six digits are
  // enough.
  std::snprintf(checksum, sizeof checksum, "%06o", Checksum(header));
  Put(header, kChecksum, std::string_view(checksum, 6));
  header[kChecksum.offset + 6] = '\0';
  header[kChecksum.offset + 7] = ' ';
  return header;
}

std::string TarEnd() { return std::string(2 * kTarBlock, '\0'); }

std::vector<TarMember> ReadTar(std::string_view archive) {
  std::vector<TarMember> members;
  std::size_t at = 0;
  while (true) {
    if (archive.size() - at < kTarBlock)
      throw TarDamaged("the archive ends at byte " + std::to_string(archive.size()) + " without its end blocks");
    std::string_view header = archive.substr(at, kTarBlock);
    // Tested before the checksum, because a zero block has no digits in that field and would be
    // called damaged. One zero block ends the reading; what follows it is not looked at.
    if (AllZero(header)) return members;
    const std::string where = "the header at byte " + std::to_string(at);
    std::uint64_t checksum = 0, size = 0, modified = 0, mode = 0;
    if (!ReadOctal(header, kChecksum, checksum) || checksum != Checksum(header))
      throw TarDamaged(where + " is damaged (its checksum is wrong)");
    if (header.substr(kMagic.offset, 5) != "ustar") throw TarDamaged(where + " is not a ustar header");
    TarMember member;
    std::string_view prefix = Text(header, kPrefix);
    member.name = (prefix.empty() ? "" : std::string(prefix) + "/") + std::string(Text(header, kName));
    member.type = header[kType.offset] == '\0' ? kTarRegularFile : header[kType.offset];
    member.link = Text(header, kLink);
    if (!ReadOctal(header, kSize, size) || !ReadOctal(header, kMode, mode) || !ReadOctal(header, kModified, modified))
      throw TarDamaged(where + " (" + QuoteForDisplay(member.name) + ") has a damaged number");
    member.mode = static_cast<int>(mode & 07777);
    member.modified = static_cast<std::int64_t>(modified);
    at += kTarBlock;
    // Links, devices, directories and FIFOs carry no bytes whatever their
    // size says; every other kind (files, extended headers) carries `size`.
    const bool has_bytes = std::string_view("123456").find(member.type) == std::string_view::npos;
    if (has_bytes) {
      // "at" never passes the end, so the subtraction cannot wrap. Testing the unpadded size first
      // also keeps Padded from overflowing on a huge one.
      if (size > archive.size() - at)
        throw TarDamaged("member " + QuoteForDisplay(member.name) + " runs past the end of the archive");
      member.content = archive.substr(at, size);
      // Missing padding after the last content is not an error here: the next round finds no full
      // block and reports the missing end blocks.
      at += std::min<std::size_t>(Padded(size), archive.size() - at);
    }
    members.push_back(std::move(member));
  }
}

}  // namespace qor
