// qor-setup [--demo] [--stations N] DIR: a fresh installation in DIR, with
// a demo shop's data when asked, for N stations when given. Of an
// installation that is there it changes nothing but, with --stations alone,
// the station count, which it raises and never lowers.

#include <cstdio>
#include <string>

#include "base/errors.h"
#include "command_line/standard_options.h"
#include "platform/files.h"
#include "platform/record_locks.h"
#include "records/stations.h"
#include "tools/setup/demo_shop.h"

namespace {

constexpr const char* kUsage =
    "usage: qor-setup [--demo] [--stations N] DIR   (N from 1 to 20; --stations alone on an installation\n"
    "       that is there raises its station count, never lowers it)";

// The programs take their station number from the network only up to 20.
constexpr int kMostStations = 20;

// A whole number from 1 to 20, or 0 when the text is not one.
int StationCount(const std::string& text) {
  if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  const int count = std::stoi(text);
  return count <= kMostStations ? count : 0;
}

// Every line names the directory, which may hold any byte: it reaches the
// terminal escaped.
int Fail(const std::string& message) {
  std::fprintf(stderr, "qor-setup: %s\n", qor::LineForTerminal(message).c_str());
  return 1;
}

void Say(const std::string& message) { std::printf("%s\n", qor::LineForTerminal(message).c_str()); }

}  // namespace

int main(int argc, char** argv) {
  constexpr qor::CommandUse kUse{
      "qor-setup", "[--demo] [--stations N] DIR",
      "Makes a fresh installation in DIR (made when missing): the start-up files and\n"
      "empty data files. Of an installation that is there it changes nothing but,\n"
      "with --stations alone, the station count: it raises it to N and never lowers it.\n"
      "  --demo        a demo shop: company, departments, prices, a month of sales\n"
      "  --stations N  N stations (1 to 20); a count below the installation's is refused\n",
      "qor-setup"};
  if (const auto status = qor::AnswerStandardOptions(argc, argv, kUse)) return *status;
  bool demo = false;
  int stations = 0;  // as the installation has them
  std::string directory;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--demo" && !demo) {
      demo = true;
    } else if (argument == "--stations" && stations == 0 && i + 1 < argc && StationCount(argv[i + 1]) > 0) {
      stations = StationCount(argv[++i]);
    } else if (!argument.empty() && argument[0] != '-' && directory.empty()) {
      directory = argument;
    } else {
      std::fprintf(stderr, "%s\n", kUsage);
      return 2;
    }
  }
  if (directory.empty()) {
    std::fprintf(stderr, "%s\n", kUsage);
    return 2;
  }

  try {
    qor::platform::EnterSharedDirectory(directory);
  } catch (const qor::Error& failure) {
    return Fail(failure.what());
  }

  qor::platform::DiskFileSystem files('C', {});
  if (stations > 0 && !demo && files.Exists(qor::kStationFileName)) {
    // Refusals here (a lower count, the file locked) exit 1 as the refusal
    // of an installation that is there does: the call was right, the
    // installation's state says no. A count above 20 is a usage error (2).
    int before = 0;
    try {
      qor::platform::DiskRecordLocks locks(files);
      before = qor::RaiseStationCount(files, locks, stations);
    } catch (const qor::Error& failure) {
      return Fail("the station count of " + directory + " is unchanged: " + failure.what());
    }
    Say("The installation in " + directory + (before == stations ? " has " : " now has ") +
        std::to_string(stations) + " station" + (stations == 1 ? "" : "s"));
    return 0;
  }

  qor::Installation installation = demo ? qor::DemoInstallation() : qor::FreshInstallation();
  if (stations > 0) qor::PutFile(installation, qor::kStationFileName, qor::StationFile(stations));
  try {
    qor::WriteInstallation(files, installation);
  } catch (const qor::Error& failure) {
    return Fail("no installation made in " + directory + ": " + failure.what());
  }
  Say(std::string(demo ? "Demo installation" : "Installation") + " made in " + directory);
  return 0;
}
