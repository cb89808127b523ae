#include "frame/startup.h"
#include "programs/filesetup/file_setup.h"

int main() { return qor::RunProgram(qor::kFileSetupProgram, qor::FileSetup); }
