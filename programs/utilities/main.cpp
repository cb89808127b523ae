#include "frame/startup.h"
#include "programs/utilities/passwords.h"
#include "programs/utilities/utilities.h"

int main(int argc, char** argv) {
  return qor::RunProgram(argc, argv, qor::kUtilitiesProgram, [](qor::Context& ctx) {
    // A pair that names no job goes back to the menu program at once.
    if (const auto option = qor::UtilitiesOption(qor::ReadHandOver(ctx))) qor::UtilitiesJob(ctx, *option);
  });
}
