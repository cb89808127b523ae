/*
 * Renders a finished Report in two forms from the same files, findings and notes. TextReport puts
 * the findings first, then the notes, and closes with a summary counted from the file states.
 * JsonReport builds its object by hand, sending its text values through Json and taking its status
 * from ExitStatus. Both return strings and leave the output to the caller.
 */
#include "tools/check/report.h"

#include <cstdio>

#include "platform/cp437.h"

namespace qor::check {

namespace {

const char* StateName(CheckedFile::State state) {
  switch (state) {
    case CheckedFile::State::kWhole:
      return "whole";
    case CheckedFile::State::kDamaged:
      return "damaged";
    case CheckedFile::State::kLocked:
      return "locked";
    case CheckedFile::State::kAbsent:
      return "absent";
  }
  // Reached only by a value outside the four enumerators above.
  return "whole";
}

int Count(const Report& report, CheckedFile::State state) {
  int count = 0;
  for (const CheckedFile& file : report.files) count += file.state == state;
  return count;
}

std::string Plural(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// A JSON string: the texts hold bytes of the PC character set.
std::string Json(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else if (c >= 0x80) {
      out += platform::Cp437ToUtf8(c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

std::string FindingLine(const Finding& finding) {
  std::string line = finding.file + ": ";
  // Tests whether a number is present, not its value, so record 0 would be named too.
  if (finding.record) line += "record " + std::to_string(*finding.record) + ": ";
  if (!finding.item.empty()) line += finding.item + ": ";
  return line + finding.what;
}

std::vector<std::string> TextReport(const Report& report) {
  std::vector<std::string> lines;
  for (const Finding& finding : report.findings) lines.push_back(FindingLine(finding));
  for (const std::string& note : report.notes) lines.push_back("note: " + note);
  const int absent = Count(report, CheckedFile::State::kAbsent);
  // Locked files still count as checked, absent ones do not. Five files with one absent, one
  // damaged and one locked give "4 files checked: 1 damaged, 1 locked by another station, 2 whole;
  // 1 file of the point-of-sale programs is not there".
  const int checked = static_cast<int>(report.files.size()) - absent;
  const int damaged = Count(report, CheckedFile::State::kDamaged);
  const int locked = Count(report, CheckedFile::State::kLocked);
  std::string summary = Plural(checked, "file", "files") + " checked: ";
  if (report.files.empty()) {
    summary = "no file checked";
  } else if (damaged == 0 && locked == 0) {
    summary += checked == 1 ? "whole" : "all whole";
  } else {
    summary += std::to_string(damaged) + " damaged";
    if (locked > 0) summary += ", " + std::to_string(locked) + " locked by another station";
    summary += ", " + std::to_string(checked - damaged - locked) + " whole";
  }
  if (absent > 0)
    summary += "; " + Plural(absent, "file", "files") + " of the point-of-sale programs " +
               (absent == 1 ? "is" : "are") + " not there";
  lines.push_back(summary);
  return lines;
}

std::string JsonReport(const Report& report) {
  const int status = ExitStatus(report);
  std::string out = "{\n  \"format\": 1,\n";
  out += "  \"status\": " + Json(status == 1 ? "damaged" : status == 3 ? "locked" : "whole") + ",\n";
  out += "  \"exit_status\": " + std::to_string(status) + ",\n";
  out += "  \"files\": [";
  for (std::size_t i = 0; i < report.files.size(); ++i) {
    const CheckedFile& file = report.files[i];
    // The comma goes before each entry but the first, so none trails the last, which JSON forbids.
    out += std::string(i ? "," : "") + "\n    {\"file\": " + Json(file.file) +
           ", \"state\": " + Json(StateName(file.state)) + "}";
  }
  // An empty list closes on the same line, as [].
  out += report.files.empty() ? "],\n" : "\n  ],\n";
  out += "  \"findings\": [";
  for (std::size_t i = 0; i < report.findings.size(); ++i) {
    const Finding& f = report.findings[i];
    // A finding without a record or an item carries null there, so a script meets the same five
    // keys in each one.
    out += std::string(i ? "," : "") +
           "\n    {\"kind\": " + Json(f.kind == Finding::Kind::kDamage ? "damage" : "locked") +
           ", \"file\": " + Json(f.file) + ", \"record\": " + (f.record ? std::to_string(*f.record) : "null") +
           ", \"item\": " + (f.item.empty() ? "null" : Json(f.item)) + ", \"what\": " + Json(f.what) + "}";
  }
  out += report.findings.empty() ? "],\n" : "\n  ],\n";
  out += "  \"notes\": [";
  for (std::size_t i = 0; i < report.notes.size(); ++i) out += std::string(i ? ", " : "") + Json(report.notes[i]);
  out += "]\n";
  return out + "}\n";
}

}  // namespace qor::check
