/*
 * Turns a table that stayed closed after Open into an exception whose text names the table's last
 * query end.
 */
#include "app/RemoteQuery.h"

#include <stdexcept>

#include "resources/AppStrings.h"

namespace app {

std::string QueryEndText(client::TQueryEnd end) {
  switch (end) {
    case client::TQueryEnd::NotSent: return std::string(res::kQueryNotSent);
    case client::TQueryEnd::Aborted: return std::string(res::kQueryAborted);
    // Any other end, such as a statement without a result set, reads as no result.
    default: return std::string(res::kQueryNoResult);
  }
}

void OpenQuery(client::TQTable& table) {
  table.Open();
  if (!table.Active()) throw std::runtime_error(QueryEndText(table.LastQueryEnd()));
}

}  // namespace app
