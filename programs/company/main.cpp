/*
 * Runs the company form through RunProgram, whose result is the exit code.
 */
#include "frame/startup.h"
#include "programs/company/company_form.h"

int main(int argc, char** argv) {
  return qor::RunProgram(argc, argv, qor::kCompanyProgram, qor::EditCompanyInformation);
}
