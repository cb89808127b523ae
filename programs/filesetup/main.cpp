/*
 * Answers the standard command-line options first and otherwise runs FileSetup as the program.
 */
#include "frame/startup.h"
#include "programs/filesetup/file_setup.h"

int main(int argc, char** argv) {
  if (const auto status = qor::AnswerStandardOptions(argc, argv, qor::kFileSetupUse)) return *status;
  return qor::RunProgram(qor::kFileSetupProgram, qor::FileSetup);
}
