#pragma once
// Every kind of save of the programs, as a user reaches it at station 2 of
// the demo installation: the program, the hand-over the menu program
// would write for it, and the keys, one of which saves.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/crash/pty_run.h"

namespace qor::crash {

inline constexpr int kStation = 2;

struct SaveKind {
  std::string name;
  std::string program;
  std::optional<std::pair<int, int>> hand_over = std::nullopt;  // menu and option, for QUTIL
  std::vector<Step> steps;
  int save_step = -1;  // the step whose keys save; -1: the last
  // After the replay every file holds its old content or every file its
  // new: the save is one step. Otherwise each record on its own.
  bool all_or_nothing = true;
  // The save's own program, started after a kill, finishes what the kill
  // cut short (the month-end update); otherwise a program that only
  // replays the station's journal is started.
  bool finished_by_its_program = false;
  std::vector<std::string> arguments = {};  // the command's, for a tool
  // Whether the data checker looks at what the kill left before the next
  // program starts (it finishes a restore cut short, as a start does).
  bool checker_first = true;
  // The save keeps the month in HISTORY/ first (the month-end update).
  bool keeps_the_month = false;
};

std::vector<SaveKind> SaveKinds();

// The archive that the restore kinds put back, in the directory above the
// installation they restore into.
inline constexpr const char* kRestoreArchive = "../restore.tar";

// The 128-byte hand-over record "TCALL.n".
std::string HandOverRecord(int menu, int option);

}  // namespace qor::crash
