#pragma once
// The company information form: thirteen of the company file's fields
// shown and edited on one grid, then saved under the company file's lock.

#include <map>
#include <string>

#include "context/context.h"
#include "records/company.h"

namespace qor {

// Puts the thirteen values on the grid, each cut or padded to its length.
void BuildCompanyForm(GridValues& grid, const CompanyFields& fields);
// Copies the grid's values into their fields.
void TakeCompanyForm(const GridValues& grid, CompanyFields& fields);

// The fields the user changed on the form, by number, with their new values.
using CompanyChanges = std::map<int, std::string>;
// A value counts as changed when it differs from the one the form was
// built with from `read`.
CompanyChanges ChangedCompanyFields(const GridValues& grid, const CompanyFields& read);

// Puts the changes over the file as it is now, read again under the lock
// of its record 1 (waiting for any other station that holds it), and
// replaces the file whole. No changes: the file is not touched at all.
void SaveCompanyChanges(Context& ctx, const CompanyChanges& changes);

// The program: read, edit, save. A save that fails is shown until Esc.
void EditCompanyInformation(Context& ctx);

}  // namespace qor
