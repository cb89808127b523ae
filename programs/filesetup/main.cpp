#include "frame/startup.h"

int main() {
  // The program's menu joins here; until then it starts up and hands back.
  return qor::RunProgram(qor::kFileSetupProgram, [](qor::Context&) {});
}
