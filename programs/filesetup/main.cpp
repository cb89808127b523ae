#include "frame/startup.h"

int main(int argc, char** argv) {
  if (const auto status = qor::AnswerStandardOptions(argc, argv, qor::kFileSetupUse)) return *status;
  // The program's menu joins here; until then it starts up and hands back.
  return qor::RunProgram(qor::kFileSetupProgram, [](qor::Context&) {});
}
