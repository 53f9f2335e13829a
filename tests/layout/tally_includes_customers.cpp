// Must not compile: the tally comes before the customer book in the layout, so its library cannot
// see the book's headers.
#include "customers/book_store.h"
