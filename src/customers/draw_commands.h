#pragma once

// The draw tables read and written whole, for a copy of the book.

#include "customers/account_rows.h"
#include "customers/draw_book.h"

namespace lorvane {

AccountsImage readAccounts(AccountRows& rows);
// Into tables just emptied: every draw and payment keeping its id.
void writeAccounts(AccountRows& rows, const AccountsImage& image);

} // namespace lorvane
