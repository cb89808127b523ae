#pragma once
// The company information form: thirteen of the company file's fields
// shown and edited on one grid, then saved under the company file's lock.

#include "context/context.h"
#include "records/company.h"

namespace qor {

// Puts the thirteen values on the grid, each cut or padded to its length.
void BuildCompanyForm(GridValues& grid, const CompanyFields& fields);
// Copies the grid's values back into their fields.
void TakeCompanyForm(const GridValues& grid, CompanyFields& fields);
// Writes the file whole under the lock of its record 1, waiting for any
// other station that holds it.
void SaveCompanyFile(Context& ctx, const CompanyFields& fields);

// The program: read, edit, save. A save that fails is shown until Esc.
void EditCompanyInformation(Context& ctx);

}  // namespace qor
