/*
 * Runs PriceListMaintenance through RunProgram, whose result becomes the exit status.
 */
#include "frame/startup.h"
#include "programs/pricelist/screens.h"

int main(int argc, char** argv) {
  return qor::RunProgram(argc, argv, qor::kPriceListProgram, qor::PriceListMaintenance);
}
