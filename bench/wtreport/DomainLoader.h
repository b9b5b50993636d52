#pragma once
// Loads the organisation over a connected client with the statements of the program's connect
// sequence: time windows with their calendars and intervals, access groups and their zones,
// departments and employees. No operator restriction applies: everybody is loaded, and employees
// without a usable schedule are left out as the program leaves them out.
#include <cstdint>
#include <string>
#include <vector>

#include "client/UQCommand.h"
#include "model/DataInterface.h"

namespace wtreport {

struct TDepartment {
  int32_t ID = -1;
  std::string Name;
  int32_t GroupID = -1;  // the department's access group, -1 none
};

struct TLoadedDomain {
  std::vector<TDepartment> Departments;  // in the order the statement gives them
  int SkippedEmployees = 0;              // without a schedule or with a schedule without zones
  std::vector<std::string> Warnings;     // the loading's warnings for the protocol, in order
};

// Fills domain's lists (time windows, access groups, employees). Throws std::runtime_error when
// a statement fails.
TLoadedDomain LoadDomain(client::TQDBCommand& command, model::TDomain& domain);

}  // namespace wtreport
