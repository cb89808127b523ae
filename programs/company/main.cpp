#include "frame/startup.h"
#include "programs/company/company_form.h"

int main() { return qor::RunProgram(qor::kCompanyProgram, qor::EditCompanyInformation); }
