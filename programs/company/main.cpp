/*
 * Standard options are answered first; a status from them ends the program before the form starts.
 */
#include "frame/startup.h"
#include "programs/company/company_form.h"

int main(int argc, char** argv) {
  if (const auto status = qor::AnswerStandardOptions(argc, argv, qor::kCompanyUse)) return *status;
  return qor::RunProgram(qor::kCompanyProgram, qor::EditCompanyInformation);
}
