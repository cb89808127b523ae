/*
 * Runs MonthEndJobs through the shared RunProgram, whose result becomes the exit status.
 */
#include "frame/startup.h"
#include "programs/monthend/month_end.h"

int main(int argc, char** argv) { return qor::RunProgram(argc, argv, qor::kMonthEndProgram, qor::MonthEndJobs); }
