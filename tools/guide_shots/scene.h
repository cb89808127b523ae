#pragma once
// A scene of the user guide: a fresh demo shop, a program started there at
// one or more stations, the keys a user types, and the pictures taken on
// the way. Running a scene drives the real programs in tmux at 80 x 25 on
// a fixed date and time, so that every run shows the same screens.

#include <string>
#include <vector>

#include "platform/cells.h"

namespace qor::guide {

struct Step {
  enum class Kind { kType, kKey, kWaitFor, kShot, kPrintout, kHold, kLetGo, kRemove, kKeepMonths, kChart };
  Kind kind = Kind::kType;
  // What to type, the key's tmux name, the text awaited, the picture's
  // name, the data file whose record is held, or the file removed.
  std::string text;
  int station = 1;  // which station acts; each starts the scene's program when it first acts
  long number = 0;  // the record held, the printer type of a printout, or a number of months
};

// Literal keys ("1", "SMITH"), a named key ("Enter", "Escape", "Tab", "Up",
// "NPage"), a wait until the screen holds the text, and a picture of the
// screen once it has settled.
Step Type(std::string text, int station = 1);
Step Key(std::string name, int station = 1);
Step WaitFor(std::string text, int station = 1);
Step Shot(std::string picture, int station = 1);
// A picture of the first page of the newest print job of the shop, as the
// print preview draws it for the printer type (a device code: 11 HP
// LaserJet +, 13 Standard Printer, ...) of the station that printed it.
Step Printout(std::string picture, int printer_type);
// The record lock of a record of a data file of the shop, taken and let go
// as a program at another station takes it.
Step Hold(std::string file, long record);
Step LetGo();
// A file of the shop taken away, as if it had been lost.
Step Remove(std::string file);
// Months kept in the shop's HISTORY/, each with sales of its own, the
// last of them the month before the scene's date; the shop's files as
// they were.
Step KeepMonths(int count);
// A picture of qor-report's chart of the shop's last kept months.
Step Chart(std::string picture, int months);

// A serial device on port COMn of the scene's stations, played by qor-device-sim
// (its arguments: "wand", "0012", "1234567K" ...) for the whole scene.
struct Device {
  int port = 1;
  std::vector<std::string> simulator;
};

struct Scene {
  std::string name;
  std::string program;  // started at each station as it first acts: QMENU, QPRICE, ...
  std::vector<Step> steps;
  std::vector<Device> devices = {};
};

// A picture of a screen, of a print job (print_job not empty) or of a
// chart (chart_pdf not empty).
struct Picture {
  std::string name;
  platform::CellBuffer screen;
  std::string print_job;
  int printer_type = 0;
  std::string chart_pdf;
};

// The date and time every scene runs at.
inline constexpr const char* kSceneClock = "2026-01-15 09:30:00";

// Runs the scene from its first step to its last. Throws std::runtime_error
// naming the scene, the step and what the screen showed when a text does
// not come or the screen does not settle.
std::vector<Picture> RunScene(const Scene& scene);

// Leaves out of this process's environment the settings of the user's own
// shop (QOR_STATION, QOR_PRINTER, QOR_MONO, ...), which the programs of a
// scene would otherwise inherit through tmux. Call before any scene runs.
void ForgetShopSettings();

}  // namespace qor::guide
