/*
 * Standard options end the run with their own status; otherwise the maintenance menu starts.
 */
#include "frame/startup.h"
#include "programs/pricelist/screens.h"

int main(int argc, char** argv) {
  if (const auto status = qor::AnswerStandardOptions(argc, argv, qor::kPriceListUse)) return *status;
  return qor::RunProgram(qor::kPriceListProgram, qor::PriceListMaintenance);
}
