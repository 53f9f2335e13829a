#pragma once

// The draw tables read and written whole, for a copy of the book; the size of a close's batches.

#include "customers/account_rows.h"
#include "customers/draw_book.h"

#include <cstddef>

namespace lorvane {

// How many customers' lines and entries a close hands the database at once.
inline constexpr std::size_t CloseBatch = 1000;

AccountsImage readAccounts(AccountRows& rows);
// Into tables just emptied: every draw and payment keeping its id.
void writeAccounts(AccountRows& rows, const AccountsImage& image);

} // namespace lorvane
