// qor-check [--json] [--drive L=PATH]... [--wait SECONDS] DIR: checks the
// data of the installation in DIR, the current drive, and says what is
// damaged. Reads only, under the programs' locks. Exit status 0 when all
// is whole, 1 when something is damaged, 2 on a usage error, 3 when a
// file could not be checked because a station kept it locked.

#include <cstdio>
#include <map>
#include <string>

#include "base/errors.h"
#include "base/text.h"
#include "command_line/standard_options.h"
#include "platform/files.h"
#include "platform/record_locks.h"
#include "platform/settings.h"
#include "tools/check/check.h"
#include "tools/check/report.h"

namespace {

// Turns the command line into a check of one installation and prints the result. Parse fills an
// Arguments or returns a problem text, which Usage prints before main ends with status 2. main
// then takes the settings from the environment, enters the directory, lays the --drive mappings
// over the drives and hands file system and locks to CheckInstallationIn. The report goes to
// stdout, waiting messages and usage problems to stderr.
constexpr int kUsageError = 2;
// In seconds. The help text and Parse's message spell out 3600 themselves, so all three have to
// change together.
constexpr int kLongestWait = 3600;

constexpr qor::CommandUse kUse{
    "qor-check", "[--json] [--drive L=PATH]... [--wait SECONDS] DIR",
    "Checks every start-up file and every data file of the file table of the installation in DIR\n"
    "record by record, reading only, under the programs' locks.\n"
    "  --json            the report as JSON (see docs/formats.md)\n"
    "  --drive L=PATH    drive L is the directory PATH (as QOR_DRIVE_L; a relative PATH is taken from DIR)\n"
    "  --wait SECONDS    how long to wait for a file another station keeps locked (default 10, at most 3600)\n"
    "Exit status: 0 all whole, 1 damage found, 2 usage error, 3 a file kept locked could not be checked.\n",
    "qor-check"};

struct Arguments {
  bool json = false;
  std::map<char, std::string> drives;
  int wait_seconds = 10;
  std::string directory;
};

int Usage(const std::string& problem) {
  if (!problem.empty()) std::fprintf(stderr, "qor-check: %s\n", qor::LineForTerminal(problem).c_str());
  std::fprintf(stderr, "%s\n", qor::UsageLine(kUse).c_str());
  return kUsageError;
}

// At most four digits reach std::stoi, so it can neither overflow nor throw: 9999 is converted and
// then refused, 3600 passes, and "-1" fails on its sign.
bool IsSeconds(const std::string& text) {
  return !text.empty() && text.size() <= 4 && text.find_first_not_of("0123456789") == std::string::npos &&
         std::stoi(text) <= kLongestWait;
}

// The drive of "--drive L=PATH", upper case; 0 when it is not one.
char DriveOf(const std::string& mapping) {
  // At least one character has to follow the equals sign: "c=/data" gives 'C', while "C=" is too
  // short and gives 0.
  const char drive = mapping.size() < 3 || mapping[1] != '=' ? '\0' : qor::UpperCase(mapping[0]);
  return drive >= 'A' && drive <= 'Z' ? drive : 0;
}

// nullopt-like: a usage problem in `problem`, or the arguments.
std::string Parse(int argc, char** argv, Arguments& arguments) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // An option that needs a value but stands last matches no option branch, and its leading dash
    // keeps it from being taken as the directory, so it is refused as incomplete.
    const bool has_value = i + 1 < argc;
    if (argument == "--json") {
      arguments.json = true;
    } else if (argument == "--drive" && has_value) {
      const std::string mapping = argv[++i];
      const char drive = DriveOf(mapping);
      if (!drive) return "--drive takes L=PATH, a drive letter and its directory, not \"" + mapping + "\"";
      arguments.drives[drive] = mapping.substr(2);
    } else if (argument == "--wait" && has_value) {
      const std::string seconds = argv[++i];
      if (!IsSeconds(seconds)) return "--wait takes whole seconds from 0 to 3600, not \"" + seconds + "\"";
      arguments.wait_seconds = std::stoi(seconds);
    } else if (!argument.empty() && argument[0] != '-' && arguments.directory.empty()) {
      arguments.directory = argument;
    } else {
      return "unknown or incomplete argument \"" + argument + "\"";
    }
  }
  if (arguments.directory.empty()) return "no installation directory given";
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = qor::AnswerStandardOptions(argc, argv, kUse)) return *status;
  Arguments arguments;
  if (std::string problem = Parse(argc, argv, arguments); !problem.empty()) return Usage(problem);

  qor::platform::Settings settings;
  try {
    settings = qor::platform::Settings::FromEnvironment();
    // The "." below and relative --drive paths count from here, so this has to come before the
    // file system is used.
    qor::platform::EnterDirectory(arguments.directory);
  } catch (const qor::Error& failure) {
    return Usage(failure.what());
  }
  // Done after FromEnvironment, so that an option wins over the environment's directory for the
  // same drive.
  for (const auto& [drive, path] : arguments.drives) settings.drives[drive] = path;

  qor::platform::DiskFileSystem files(settings.current_drive, settings.drives);
  qor::platform::DiskReaderLocks locks(files);
  const auto say_waiting = [](const std::string& what) {
    std::fprintf(stderr, "qor-check: waiting for %s, which another station holds\n",
                 qor::LineForTerminal(what).c_str());
  };
  // The process already stands in DIR, hence ".". The wait is passed in milliseconds: the longest,
  // 3600 seconds, makes 3600000, which fits an int.
  const qor::check::Report report =
      qor::check::CheckInstallationIn(".", files, locks, {arguments.wait_seconds * 1000, say_waiting});
  if (arguments.json) {
    // Not passed through LineForTerminal as the text lines are: Json has already escaped the
    // control characters in the values.
    std::fputs(qor::check::JsonReport(report).c_str(), stdout);
  } else {
    for (const std::string& line : qor::check::TextReport(report))
      std::printf("%s\n", qor::LineForTerminal(line).c_str());
  }
  return qor::check::ExitStatus(report);
}
