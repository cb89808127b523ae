#include "frame/startup.h"
#include "programs/pricelist/screens.h"

int main() { return qor::RunProgram(qor::kPriceListProgram, qor::PriceListMaintenance); }
