#pragma once
// One program run: the services of the machine it runs on and the
// program-wide values. Passed to every procedure that needs either, so that
// several stations can run side by side in one test process.

#include "context/values.h"
#include "filetable/file_table.h"
#include "platform/cells.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/process.h"
#include "platform/record_locks.h"
#include "platform/serial.h"
#include "platform/settings.h"
#include "platform/terminal.h"

namespace qor {

struct Services {
  platform::Terminal& terminal;
  platform::Keyboard& keyboard;
  platform::Clock& clock;
  platform::FileSystem& files;
  platform::RecordLocks& locks;
  platform::ProgramStarter& starter;
  platform::Printer& printer;
  platform::SerialPorts& serial;
  platform::Settings settings;
};

struct Context {
  explicit Context(Services services) : services(std::move(services)) {}

  Services services;
  platform::CellBuffer screen;  // the video memory
  ScreenValues display;
  SystemValues system;
  FileTable file_table;
  InputValues input;
  ClockValues clock;
  GridValues grid;
  PrinterValues printer;
};

}  // namespace qor
