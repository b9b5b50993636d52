#pragma once
// The one loader of the organisation: time windows with their calendars and intervals, access
// groups and their zones, departments and employees, read with the connect sequence's statements
// into a domain. The desktop's connect sequence runs its stages one by one for the logged-in
// operator (each on the progress bar, a failure in the stage's box); wt-report runs them all
// with no operator, for the whole organisation. So both programs see the same domain from the
// same database, fail alike and tell the protocol the same.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "model/DataInterface.h"

namespace client {
class TQDBCommand;
class TQTable;
}  // namespace client

namespace model {

// Where the loader's protocol messages go: a message's kind (mkInformation ...) and text.
using TProtocolSink = std::function<void(uint8_t kind, const std::string& text)>;

class TDomainLoader {
 public:
  // Reads through command into domain; what the protocol should hear (a time window kept without
  // a whole calendar, an employee left out) goes to protocol, when given. With an operator, only the
  // departments and employees of his company are loaded, and of a restricted operator only he
  // himself; without one (no login, or wt-report) everybody.
  TDomainLoader(client::TQDBCommand& command, TDomain& domain, TProtocolSink protocol,
                std::shared_ptr<const TSecurityInfo> restrictTo = nullptr);

  // The stages, to be run in this order; each throws when its data cannot be had (no time
  // windows, a statement that fails or is lost), leaving what earlier stages loaded.
  void LoadTimeWindows();
  void LoadAccessGroups();
  void LoadAccessZones();  // into the loaded groups
  void LoadDepartments();
  void LoadEmployees();  // with the loaded groups and departments

  // The stages in their order, each with its name as the user reads it.
  struct TStage {
    std::string_view Name;
    void (TDomainLoader::*Load)();
  };
  static const std::array<TStage, 5> kStages;

  // The employees the last employees stage left out (without a schedule, or with one without
  // zones); each was named in the protocol.
  int SkippedEmployees() const { return skippedEmployees_; }

 private:
  // Makes the statement's :COMPANY an input parameter holding the operator's company.
  static void SetCompanyParam(client::TQTable& table, const std::string& company);

  client::TQDBCommand& command_;
  TDomain& domain_;
  TProtocolSink protocol_;
  std::shared_ptr<const TSecurityInfo> operator_;
  int skippedEmployees_ = 0;
};

}  // namespace model
