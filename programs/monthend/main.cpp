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

int main() { return qor::RunProgram(kProgram, qor::MonthEndJobs); }
