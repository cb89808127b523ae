/*
 * Splits a DOS file name into drive, base and extension, and a folder path into its names,
 * checking both on the way. A text that breaks a rule ends in an Error quoting it, so a caller
 * gets either checked parts or an exception. The parts keep their spelling; only the key used for
 * comparing folds case.
 */
#include <cctype>

#include "base/text.h"
#include "platform/files.h"

namespace qor::platform {

namespace {

// The characters DOS allows in a name besides letters and digits.
bool AllowedInName(unsigned char c) {
  // Bytes from 128 up pass unexamined, and CheckPart counts each byte as one character.
  if (std::isalnum(c) || c >= 128) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string_view::npos;
}

[[noreturn]] void Refuse(std::string_view name, const std::string& why) {
  throw Error("Bad file name \"" + QuoteForDisplay(name) + "\": " + why);
}

void CheckPart(std::string_view name, std::string_view part, std::size_t most, const char* what) {
  if (part.size() > most) Refuse(name, std::string(what) + " longer than " + std::to_string(most) + " characters");
  for (unsigned char c : part)
    if (!AllowedInName(c))
      Refuse(name, "character '" + QuoteForDisplay(std::string(1, static_cast<char>(c))) + "' is not allowed");
}

}  // namespace

std::string DosName::FileName() const { return has_dot || !extension.empty() ? base + "." + extension : base; }

// On drive A both "README." and "readme" give "A:README": a bare trailing dot, which FileName
// keeps, is dropped here.
std::string DosName::Key() const {
  return std::string(1, drive) + ":" + UpperCase(base) + (extension.empty() ? "" : "." + UpperCase(extension));
}

DosName ParseDosName(std::string_view name, char current_drive) {
  DosName dos;
  dos.drive = current_drive;
  std::string_view rest = name;
  // A colon anywhere but in second place stays in the name, and CheckPart refuses it.
  if (rest.size() >= 2 && rest[1] == ':') {
    if (!std::isalpha(static_cast<unsigned char>(rest[0]))) Refuse(name, "the drive must be a letter");
    dos.drive = UpperCase(rest[0]);
    rest.remove_prefix(2);
  }
  if (rest.find_first_of("/\\") != std::string_view::npos) Refuse(name, "a path is not allowed, only a name");
  // The first dot splits: "A.B.C" leaves "B.C" as extension, refused for its second dot before
  // lengths are checked. Without a dot the whole rest is the base.
  std::size_t dot = rest.find('.');
  std::string_view base = rest.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
  if (base.empty()) Refuse(name, "the name is empty");
  if (extension.find('.') != std::string_view::npos) Refuse(name, "only one '.' is allowed");
  CheckPart(name, base, 8, "the name is");
  CheckPart(name, extension, 3, "the extension is");
  dos.base = std::string(base);
  dos.extension = std::string(extension);
  dos.has_dot = dot != std::string_view::npos;
  return dos;
}

}  // namespace qor::platform

namespace qor::platform {

std::vector<std::string> ParseFolderPath(std::string_view path) {
  const auto refuse = [&](const std::string& why) {
    throw Error("Bad folder name \"" + QuoteForDisplay(path) + "\": " + why);
  };
  std::vector<std::string> names;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    const std::string_view name = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
    // Catches an empty path and a leading, doubled or trailing slash: for "A/" start becomes 2,
    // the length, where substr still gives an empty view.
    if (name.empty()) refuse("a name between slashes is empty");
    // FolderDirectory joins these names below a directory, and ".." would step out of it.
    if (name == "." || name == "..") refuse("\".\" and \"..\" are not allowed");
    for (unsigned char c : name)
      if (!std::isalnum(c) && c != '-' && c != '_' && c != '.')
        refuse("character '" + QuoteForDisplay(std::string(1, static_cast<char>(c))) + "' is not allowed");
    names.emplace_back(name);
    if (slash == std::string_view::npos) return names;
    start = slash + 1;
  }
}

}  // namespace qor::platform
