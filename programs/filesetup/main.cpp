/*
 * Starts the program by handing FileSetup to RunProgram as its body.
 */
#include "frame/startup.h"
#include "programs/filesetup/file_setup.h"

int main(int argc, char** argv) { return qor::RunProgram(argc, argv, qor::kFileSetupProgram, qor::FileSetup); }
