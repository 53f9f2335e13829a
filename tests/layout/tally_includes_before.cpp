// Compiles: the tally sees itself and the folders before it.
#include "board/bet_ledger.h"
#include "platform/files.h"
#include "tally/tally_slip.h"
#include "text/text.h"
