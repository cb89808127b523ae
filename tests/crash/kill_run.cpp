// qor-kill-run: kills the real programs at every step of every kind of
// save and checks what they leave behind. Each kill starts the program on
// a copy of a demo installation, drives it to the save on a
// pseudo-terminal and kills it with SIGKILL either at its n-th file call
// (the QOR_TEST_KILL_AT_WRITE hook) or a random time after the key that
// saves. Then:
//  - every file decodes (by the record readers and by qor-check), and each
//    file (each record) holds its old or new content;
//  - the next program on the station completes or drops the save (its
//    journal; the month-end update's own program finishes an update cut
//    short), after which a save of one step has left every file old or
//    every file new;
//  - doing the save again leaves exactly what an unbroken save leaves;
//  - the month-end update, which keeps the month first, leaves no month
//    kept and nothing changed, or the month kept whole, whenever it is
//    killed; the start after it keeps no month, and the update done again
//    keeps one more.
// Some kills are a hang-up or a request to end instead (SIGHUP, SIGTERM
// at the n-th file call, QOR_TEST_KILL_SIGNAL): the save the signal came
// in finishes, the program then ends by the signal, and every file holds
// what an unbroken save leaves, with nothing left to complete.
// A restore (qor-backup --restore) is killed the same way, at each step of
// its replacement of the files or a random time after it starts; the data
// checker or the next program start finishes it.
// A table of kills per kind and failures ends the run; the exit status is
// 1 when anything failed.
//
//   qor-kill-run [--kills N] [--jobs J] [--seed S] [--kind NAME]
// Without --kills: a short run, a few kills of each kind.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "records/month_end_mark.h"
#include "tests/crash/installation_check.h"
#include "tests/crash/pty_run.h"
#include "tests/crash/save_kinds.h"

namespace qor::crash {
namespace {

namespace fs = std::filesystem;
using std::chrono::microseconds;

struct Kill {
  int kind = 0;
  int at_call = 0;  // 0: by a delay instead
  microseconds delay{0};
  int signal = SIGKILL;  // SIGHUP or SIGTERM: sent at the call, which goes through
};

struct KindFigures {
  int kills = 0, at_call = 0, by_delay = 0, by_signal = 0, left_old = 0, left_new = 0, left_mixed = 0, failures = 0;
  // For a save that keeps the month: kills before the keeping, while it
  // wrote, and after the month was kept whole.
  int before_keeping = 0, while_keeping = 0, after_keeping = 0;
};

struct Reference {
  Snapshot before, after;
  History history_before, history_after;  // the months kept
  int calls = 0;          // file calls of an unbroken run
  int keeping_calls = 0;  // of them, the keeping's of the month, which come first
  microseconds save_time{0};  // from the save key to the program's end
};

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string StationText() { return std::to_string(kStation); }

PtyOutcome Drive(const SaveKind& kind, const std::string& directory, std::map<std::string, std::string> settings = {},
                 std::optional<microseconds> delay = std::nullopt) {
  if (kind.hand_over)
    WriteFile(directory + "/TCALL." + StationText(), HandOverRecord(kind.hand_over->first, kind.hand_over->second));
  settings["QOR_STATION"] = StationText();
  PtyRun run{kind.program, kind.arguments, directory, settings, kind.steps, kind.save_step, delay};
  return RunOnPty(run);
}

std::string Join(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : "; ") + item;
  return text;
}

bool MonthEndMarkLeft(const std::string& directory) { return fs::exists(directory + "/" + kMonthEndMarkName); }

// Each kept month whole: the month of `before`.
std::vector<std::string> KeptMonthsFaults(const History& history, const Snapshot& before) {
  std::vector<std::string> faults;
  for (const auto& [month, files] : history.kept)
    for (std::string& fault : KeptMonthFaults(month, files, before)) faults.push_back(std::move(fault));
  return faults;
}

// After a save that keeps the month, done whole: one month kept, the month
// of `before` whole, and no unfinished keeping beside it. Empty when so,
// else why not.
std::string OneMonthKeptWhole(const History& history, const Snapshot& before) {
  if (history.kept.size() != 1 || !history.unfinished.empty())
    return "not one whole month kept: " + std::to_string(history.kept.size()) + " kept, " + Join(history.unfinished);
  return Join(KeptMonthsFaults(history, before));
}

// After a kill of a save that keeps the month: no kept month and nothing
// changed (a keeping killed on the way may have left its folder), or the
// month kept whole.
std::string HistoryAfterKill(const History& history, const Snapshot& before, const Snapshot& now,
                             const std::string& directory) {
  if (history.kept.size() > 1) return std::to_string(history.kept.size()) + " months kept by one update";
  if (history.unfinished.size() > 1 || (!history.unfinished.empty() && !history.kept.empty()))
    return "unfinished keepings beside it: " + Join(history.unfinished);
  if (auto faults = KeptMonthsFaults(history, before); !faults.empty()) return Join(faults);
  if (history.kept.empty() && (!Differences(before, now).empty() || MonthEndMarkLeft(directory)))
    return "the month was changed without being kept: " + Join(Differences(before, now));
  return "";
}

// After the save done again: what the kill left kept as it was, one month
// more kept whole (the files as they were before it), and no unfinished
// keeping of the station left.
std::string HistoryAfterAgain(const History& killed, const History& again, const Snapshot& before_again) {
  if (!again.unfinished.empty()) return "unfinished keepings left: " + Join(again.unfinished);
  if (again.kept.size() != killed.kept.size() + 1)
    return std::to_string(again.kept.size()) + " months kept, not " + std::to_string(killed.kept.size() + 1);
  for (const auto& [month, files] : again.kept) {
    auto was = killed.kept.find(month);
    if (was != killed.kept.end()) {
      if (was->second != files) return "HISTORY/" + month + " changed";
    } else if (auto faults = KeptMonthFaults(month, files, before_again); !faults.empty()) {
      return Join(faults);
    }
  }
  return "";
}

// The first program on the station after the kill: its start-up replays
// the journal (and says so until Esc), or, the month-end program, finishes
// an update cut short (and says so until Esc); then it leaves.
PtyOutcome StartAfterKill(const SaveKind& kind, const std::string& directory) {
  std::vector<Step> steps;
  if (JournalHoldsSave(directory, kStation)) steps.push_back({"Unfinished save", kEsc});
  PtyRun run;
  run.program = kind.finished_by_its_program ? kind.program : "QCOMPANY";
  if (kind.finished_by_its_program) {
    if (MonthEndMarkLeft(directory)) steps.push_back({"The update that was cut short is finished", kEsc});
    steps.push_back({"Select Option", kEsc});
  } else {
    steps.push_back({"Edit Company Information", kEsc});
  }
  run.directory = directory;
  run.settings = {{"QOR_STATION", StationText()}};
  run.steps = steps;
  return RunOnPty(run);
}

const char* SignalName(int signal) { return signal == SIGHUP ? "HUP" : signal == SIGTERM ? "TERM" : "KILL"; }

// After a hang-up or a request to end: the program ended by the signal
// once the save it came in was written, and nothing is left to complete.
std::string CheckAfterSignal(const SaveKind& kind, const Reference& reference, const Kill& kill,
                             const PtyOutcome& signalled, const std::string& scratch) {
  if (!signalled.exited || signalled.status != 128 + kill.signal)
    return std::string("the run given SIG") + SignalName(kill.signal) + " " + signalled.Describe();
  if (auto left = LeftOvers(scratch); !left.empty()) return "left after the signal: " + Join(left);
  if (auto differ = Differences(reference.after, TakeSnapshot(scratch)); !differ.empty())
    return "after the signal not every file holds what an unbroken save leaves: " + Join(differ);
  const History history = TakeHistory(scratch);
  if (!kind.keeps_the_month && !(history == reference.history_after))
    return "after the signal the months kept are not those of an unbroken save";
  if (kind.keeps_the_month)
    if (std::string fault = OneMonthKeptWhole(history, reference.before); !fault.empty())
      return "after the signal: " + fault;
  return "";
}

bool Succeeded(const PtyOutcome& outcome) { return outcome.exited && outcome.status == 0; }

// The last of the file calls n = 1, 2, ... at which a kill still falls
// short of `done`, which holds from some call on. Found by halving.
int LastCallShortOf(const SaveKind& kind, const std::string& template_dir, const std::string& scratch,
                    const std::function<bool(const PtyOutcome&)>& done) {
  auto short_of = [&](int n) {
    RemoveDirectory(scratch);
    CopyDirectory(template_dir, scratch);
    PtyOutcome outcome = Drive(kind, scratch, {{"QOR_TEST_KILL_AT_WRITE", std::to_string(n)}});
    if (!Succeeded(outcome) && outcome.signal != SIGKILL) throw std::runtime_error(kind.name + ": " + outcome.Describe());
    return !done(outcome);
  };
  int short_at = 0, done_at = 1;
  while (short_of(done_at)) short_at = done_at, done_at *= 2;
  while (done_at - short_at > 1) {
    int middle = (short_at + done_at) / 2;
    (short_of(middle) ? short_at : done_at) = middle;
  }
  return short_at;
}

// The program's file calls in an unbroken run: a kill at any of them
// kills it, a kill point past them lets it end by itself.
int CountCalls(const SaveKind& kind, const std::string& template_dir, const std::string& scratch) {
  return LastCallShortOf(kind, template_dir, scratch, Succeeded);
}

// The keeping's calls, which come before the save's: a kill at any of
// them leaves no month kept.
int CountKeepingCalls(const SaveKind& kind, const std::string& template_dir, const std::string& scratch) {
  return LastCallShortOf(kind, template_dir, scratch,
                         [&](const PtyOutcome&) { return !TakeHistory(scratch).kept.empty(); });
}

Reference MakeReference(const SaveKind& kind, const std::string& template_dir, const std::string& scratch,
                        bool count_calls) {
  Reference reference;
  RemoveDirectory(scratch);
  CopyDirectory(template_dir, scratch);
  if (kind.hand_over)  // the hand-over is there before the save and after
    WriteFile(scratch + "/TCALL." + StationText(), HandOverRecord(kind.hand_over->first, kind.hand_over->second));
  reference.before = TakeSnapshot(scratch);
  reference.history_before = TakeHistory(scratch);
  PtyOutcome outcome = Drive(kind, scratch);
  if (!Succeeded(outcome)) throw std::runtime_error(kind.name + ", unbroken run: " + outcome.Describe());
  reference.after = TakeSnapshot(scratch);
  reference.history_after = TakeHistory(scratch);
  reference.save_time = outcome.after_save;
  if (Differences(reference.before, reference.after).empty())
    throw std::runtime_error(kind.name + ": the unbroken run changed nothing");
  if (kind.keeps_the_month)
    if (std::string fault = OneMonthKeptWhole(reference.history_after, reference.before); !fault.empty())
      throw std::runtime_error(kind.name + ", unbroken run: " + fault);
  if (count_calls) reference.calls = CountCalls(kind, template_dir, scratch);
  if (count_calls && kind.keeps_the_month) reference.keeping_calls = CountKeepingCalls(kind, template_dir, scratch);
  return reference;
}

// The data checker's report when it finds damage; empty when all is whole.
// Drive D is the installation's own directory, for the data-drive save.
std::string CheckerFaults(const std::string& directory) {
  const std::string command = BinDirectory() + "/qor-check --wait 5 --drive D=. " + directory + " 2>&1";
  std::string report;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "qor-check could not be started";
  char buffer[4096];
  while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) report.append(buffer, got);
  const int status = pclose(pipe);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : "qor-check: " + report;
}

// One kill and the checks after it: empty when all is well, else why not.
std::string KillAndCheck(const SaveKind& kind, const Reference& reference, const Kill& kill,
                         const std::string& template_dir, const std::string& scratch, KindFigures& figures) {
  RemoveDirectory(scratch);
  CopyDirectory(template_dir, scratch);
  std::map<std::string, std::string> settings;
  std::optional<microseconds> delay;
  if (kill.at_call > 0)
    settings["QOR_TEST_KILL_AT_WRITE"] = std::to_string(kill.at_call);
  else
    delay = kill.delay;
  if (kill.signal != SIGKILL) settings["QOR_TEST_KILL_SIGNAL"] = SignalName(kill.signal);
  PtyOutcome killed = Drive(kind, scratch, settings, delay);
  if (kill.signal != SIGKILL) {
    std::string fault = CheckAfterSignal(kind, reference, kill, killed, scratch);
    if (fault.empty()) figures.left_new++;
    return fault;
  }
  if (!Succeeded(killed) && killed.signal != SIGKILL) return "the killed run " + killed.Describe();

  Snapshot now = TakeSnapshot(scratch);
  if (auto faults = DecodeFaults(now); !faults.empty()) return "after the kill: " + Join(faults);
  if (auto faults = NeitherOldNorNew(reference.before, reference.after, now); !faults.empty())
    return "after the kill: " + Join(faults);
  History kept;
  if (kind.keeps_the_month) {
    kept = TakeHistory(scratch);
    if (std::string fault = HistoryAfterKill(kept, reference.before, now, scratch); !fault.empty())
      return "after the kill: " + fault;
    (!kept.kept.empty() ? figures.after_keeping : !kept.unfinished.empty() ? figures.while_keeping
                                                                            : figures.before_keeping)++;
  }
  if (kind.checker_first)
    if (std::string faults = CheckerFaults(scratch); !faults.empty()) return "after the kill: " + faults;

  PtyOutcome replay = StartAfterKill(kind, scratch);
  if (!Succeeded(replay)) return "the start after the kill " + replay.Describe();
  if (JournalHoldsSave(scratch, kStation)) return "the journal still holds its save after the start";
  if (MonthEndMarkLeft(scratch)) return "the month-end update's mark is still there after the start";
  now = TakeSnapshot(scratch);
  if (auto faults = DecodeFaults(now); !faults.empty()) return "after the replay: " + Join(faults);
  if (std::string faults = CheckerFaults(scratch); !faults.empty()) return "after the replay: " + faults;
  if (auto faults = NeitherOldNorNew(reference.before, reference.after, now); !faults.empty())
    return "after the replay: " + Join(faults);
  const bool left_old = Differences(reference.before, now).empty();
  const bool left_new = Differences(reference.after, now).empty();
  if (kind.all_or_nothing && !left_old && !left_new)
    return "after the replay part of the save is there: " + Join(Differences(reference.after, now)) + " new, " +
           Join(Differences(reference.before, now)) + " changed";
  (left_old ? figures.left_old : left_new ? figures.left_new : figures.left_mixed)++;
  if (kind.keeps_the_month && !(TakeHistory(scratch) == kept))
    return "the start after the kill changed the months kept";
  // A save that adds months (a restore) adds them with its files.
  if (!kind.keeps_the_month && kind.all_or_nothing &&
      !(TakeHistory(scratch) == (left_new ? reference.history_after : reference.history_before)))
    return std::string("the months kept are not the ") + (left_new ? "new" : "old") + " ones, as the files are";

  PtyOutcome again = Drive(kind, scratch);
  if (!Succeeded(again)) return "the save done again " + again.Describe();
  if (auto differ = Differences(reference.after, TakeSnapshot(scratch)); !differ.empty())
    return "the save done again leaves other files than an unbroken save: " + Join(differ);
  if (kind.keeps_the_month)
    if (std::string fault = HistoryAfterAgain(kept, TakeHistory(scratch), now); !fault.empty())
      return "after the save done again: " + fault;
  return "";
}

struct Options {
  int kills = 0;  // 0: the short run
  int jobs = 8;
  unsigned seed = 0;
  std::string only_kind;
};

Options ParseOptions(int argc, char** argv) {
  Options options;
  options.seed = static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count());
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::runtime_error(option + " needs a value");
      return argv[++i];
    };
    if (option == "--kills")
      options.kills = std::stoi(value());
    else if (option == "--jobs")
      options.jobs = std::max(1, std::stoi(value()));
    else if (option == "--seed")
      options.seed = static_cast<unsigned>(std::stoul(value()));
    else if (option == "--kind")
      options.only_kind = value();
    else
      throw std::runtime_error("usage: qor-kill-run [--kills N] [--jobs J] [--seed S] [--kind NAME]");
  }
  return options;
}

// The kills of one kind: in the short run the first, a middle and the last
// file call, one random moment, and a hang-up and a request to end at
// calls of the save; in the long run a fifth of the share hang-ups and
// requests to end at random calls, every file call (or as many as the
// share allows, picked at random) and random moments for the rest.
std::vector<Kill> PlanKills(int kind, const Reference& reference, int share, std::mt19937& random) {
  std::vector<Kill> kills;
  auto random_delay = [&] {
    // Up to a little past the end of the save, so that some kills land
    // just as the program leaves.
    std::uniform_int_distribution<long> pick(0, reference.save_time.count() * 11 / 10);
    return Kill{kind, 0, microseconds(pick(random))};
  };
  const int calls = reference.calls;
  std::uniform_int_distribution<int> pick_call(1, calls);
  // A save that keeps the month first is killed before the keeping
  // writes, while it writes, as it renames the month into place, and just
  // after, before the save's first change; in the long run at each of its
  // calls, and by a hang-up while it writes.
  const int keeping = reference.keeping_calls;
  if (keeping > 0) {
    if (share == 0) {
      for (int n : {1, (keeping + 1) / 2, keeping, keeping + 1}) kills.push_back({kind, n, {}});
    } else {
      for (int n = 1; n <= keeping + 1; ++n) kills.push_back({kind, n, {}});
      kills.push_back({kind, (keeping + 1) / 2, {}, SIGHUP});
    }
  }
  if (share == 0) {
    for (int n : {1, (calls + 1) / 2, calls}) kills.push_back({kind, n, {}});
    kills.push_back(random_delay());
    kills.push_back({kind, (calls + 1) / 2, {}, SIGHUP});
    kills.push_back({kind, pick_call(random), {}, SIGTERM});
    return kills;
  }
  // The rest of the share as for every save.
  const int rest = std::max(0, share - static_cast<int>(kills.size()));
  const int by_signal = rest / 5;
  for (int k = 0; k < by_signal; ++k) kills.push_back({kind, pick_call(random), {}, k % 2 == 0 ? SIGHUP : SIGTERM});
  const int by_call = std::min(calls, (rest - by_signal) * 3 / 4);
  if (by_call == calls) {
    for (int n = 1; n <= calls; ++n) kills.push_back({kind, n, {}});
  } else {
    for (int k = 0; k < by_call; ++k) kills.push_back({kind, pick_call(random), {}});
  }
  while (static_cast<int>(kills.size()) < share) kills.push_back(random_delay());
  return kills;
}

int Main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  std::vector<SaveKind> kinds = SaveKinds();
  if (!options.only_kind.empty())
    std::erase_if(kinds, [&](const SaveKind& kind) { return kind.name != options.only_kind; });
  if (kinds.empty()) throw std::runtime_error("no such kind of save: " + options.only_kind);

  char pattern[] = "/tmp/qor-kill-run-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a directory in /tmp");
  const std::string work = pattern;
  const std::string template_dir = work + "/template";
  const std::string setup = BinDirectory() + "/qor-setup --demo " + template_dir + " >/dev/null";
  if (std::system(setup.c_str()) != 0) throw std::runtime_error("qor-setup failed");

  // The archive the restores put back: the installation after three
  // saves, one of them the month-end update, which keeps a month.
  {
    const std::string source = work + "/restore-source";
    CopyDirectory(template_dir, source);
    for (const SaveKind& kind : SaveKinds())
      if (kind.name == "company form" || kind.name == "category and change record" || kind.keeps_the_month)
        if (!Succeeded(Drive(kind, source))) throw std::runtime_error("cannot make the archive to restore");
    const std::string backup = BinDirectory() + "/qor-backup " + source + " " + work + "/restore.tar >/dev/null";
    if (std::system(backup.c_str()) != 0) throw std::runtime_error("qor-backup failed");
  }
  std::printf("seed %u\n", options.seed);
  std::mt19937 random(options.seed);
  std::vector<Reference> references(kinds.size());
  std::vector<Kill> plan;
  const int share = options.kills == 0 ? 0 : (options.kills + static_cast<int>(kinds.size()) - 1) / static_cast<int>(kinds.size());
  {
    std::vector<std::thread> makers;
    std::vector<std::string> errors(kinds.size());
    for (std::size_t k = 0; k < kinds.size(); ++k)
      makers.emplace_back([&, k] {
        try {
          references[k] = MakeReference(kinds[k], template_dir, work + "/reference" + std::to_string(k), true);
        } catch (const std::exception& failed) {
          errors[k] = failed.what();
        }
      });
    for (std::thread& maker : makers) maker.join();
    for (const std::string& error : errors)
      if (!error.empty()) throw std::runtime_error(error);
  }
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    std::vector<Kill> kills = PlanKills(static_cast<int>(k), references[k], share, random);
    plan.insert(plan.end(), kills.begin(), kills.end());
  }
  if (options.kills > 0 && static_cast<int>(plan.size()) > options.kills) plan.resize(options.kills);

  std::vector<KindFigures> figures(kinds.size());
  std::mutex report;
  std::atomic<std::size_t> next{0};
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (int job = 0; job < options.jobs; ++job)
    workers.emplace_back([&, job] {
      const std::string scratch = work + "/job" + std::to_string(job);
      for (std::size_t i = next++; i < plan.size(); i = next++) {
        const Kill& kill = plan[i];
        KindFigures mine;
        std::string failure;
        try {
          failure = KillAndCheck(kinds[kill.kind], references[kill.kind], kill, template_dir, scratch, mine);
        } catch (const std::exception& broken) {
          failure = broken.what();
        }
        std::lock_guard<std::mutex> hold(report);
        KindFigures& kind = figures[kill.kind];
        kind.kills++;
        (kill.signal != SIGKILL ? kind.by_signal : kill.at_call > 0 ? kind.at_call : kind.by_delay)++;
        kind.left_old += mine.left_old;
        kind.left_new += mine.left_new;
        kind.left_mixed += mine.left_mixed;
        kind.before_keeping += mine.before_keeping;
        kind.while_keeping += mine.while_keeping;
        kind.after_keeping += mine.after_keeping;
        if (!failure.empty()) {
          kind.failures++;
          const std::string how = kill.at_call > 0 ? std::string("by SIG") + SignalName(kill.signal) +
                                                           " at file call " + std::to_string(kill.at_call)
                                                     : std::to_string(kill.delay.count()) + " us after the save key";
          std::printf("FAIL %s, killed %s: %s\n", kinds[kill.kind].name.c_str(), how.c_str(), failure.c_str());
          std::fflush(stdout);
        }
      }
    });
  for (std::thread& worker : workers) worker.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  std::printf("\n%-28s %6s %6s %6s %6s %6s %6s %6s %6s %9s\n", "kind of save", "calls", "kills", "@call", "@time",
              "@sig", "old", "new", "mixed", "failures");
  KindFigures total;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    const KindFigures& f = figures[k];
    std::printf("%-28s %6d %6d %6d %6d %6d %6d %6d %6d %9d\n", kinds[k].name.c_str(), references[k].calls, f.kills,
                f.at_call, f.by_delay, f.by_signal, f.left_old, f.left_new, f.left_mixed, f.failures);
    total.kills += f.kills;
    total.at_call += f.at_call;
    total.by_delay += f.by_delay;
    total.by_signal += f.by_signal;
    total.left_old += f.left_old;
    total.left_new += f.left_new;
    total.left_mixed += f.left_mixed;
    total.failures += f.failures;
  }
  std::printf("%-28s %6s %6d %6d %6d %6d %6d %6d %6d %9d\n", "all", "", total.kills, total.at_call, total.by_delay,
              total.by_signal, total.left_old, total.left_new, total.left_mixed, total.failures);
  for (std::size_t k = 0; k < kinds.size(); ++k)
    if (kinds[k].keeps_the_month)
      std::printf("%s: killed %d times before the month was kept, %d while it was kept, %d after it "
                  "was kept whole (the keeping's %d calls come first)\n",
                  kinds[k].name.c_str(), figures[k].before_keeping, figures[k].while_keeping,
                  figures[k].after_keeping, references[k].keeping_calls);
  std::printf("%.1f s with %d jobs\n", seconds, options.jobs);
  RemoveDirectory(work);
  return total.failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace qor::crash

int main(int argc, char** argv) {
  try {
    return qor::crash::Main(argc, argv);
  } catch (const std::exception& broken) {
    std::fprintf(stderr, "qor-kill-run: %s\n", broken.what());
    return 2;
  }
}
