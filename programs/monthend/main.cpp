#include "frame/startup.h"
#include "programs/monthend/month_end.h"

namespace {

// The menu decides which program follows, so the program starts it itself.
constexpr qor::ProgramIdentity kProgram = [] {
  qor::ProgramIdentity program = qor::kMonthEndProgram;
  program.hands_back = false;
  return program;
}();

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = qor::AnswerStandardOptions(argc, argv, qor::kMonthEndUse)) return *status;
  return qor::RunProgram(kProgram, qor::MonthEndJobs);
}
