#pragma once
// A station made of fakes, for tests: a scripted keyboard, a fake terminal
// and clock, files in memory and a starter that only records.

#include "context/context.h"

namespace qor {

struct FakeStation {
  explicit FakeStation(platform::Settings settings = {})
      : files(settings.current_drive),
        context(Services{terminal, keyboard, clock, files, starter, std::move(settings)}) {}

  platform::FakeTerminal terminal;
  platform::ScriptedKeyboard keyboard;
  platform::FakeClock clock;
  platform::MemoryFileSystem files;
  platform::FakeStarter starter;
  Context context;
};

}  // namespace qor
