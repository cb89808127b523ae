#pragma once
// Shows the cell buffer on the user's terminal.

#include <memory>

#include "platform/cells.h"

namespace qor::platform {

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Brings the terminal up to date with the buffer, sending only what
  // changed since the last call. Called before every wait for a key.
  virtual void Present(const CellBuffer& cells) = 0;
  virtual void Bell() = 0;
  // Leaves full-screen mode so that plain output and other programs can
  // use the terminal. Safe to call more than once.
  virtual void Restore() = 0;
};

// For tests: remembers what was shown.
class FakeTerminal : public Terminal {
 public:
  void Present(const CellBuffer& cells) override {
    shown = cells;
    ++presents;
  }
  void Bell() override { ++bells; }
  void Restore() override { ++restores; }

  CellBuffer shown;
  int presents = 0;
  int bells = 0;
  int restores = 0;
};

}  // namespace qor::platform
