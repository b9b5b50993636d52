#pragma once
// Opening a remote table so that a query that ran nowhere is never mistaken for one that found no
// rows.
#include <string>

#include "client/UQTable.h"

namespace app {

// Opens the table. A table left closed without an error (nothing sent, the link dropped while
// waiting, a statement without a result set) raises std::runtime_error saying which.
void OpenQuery(client::TQTable& table);

// The text saying why a query ended without rows to read.
std::string QueryEndText(client::TQueryEnd end);

}  // namespace app
