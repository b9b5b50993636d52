// The connect sequence's own statements: the upgrade of the absence-reasons table, each through a
// fresh table of the sequence's command. The organisation's lists are loaded by the model's one
// loader (model/DomainLoader.h).
#include "app/connect/ConnectSequence.h"
#include "client/UQTable.h"
#include "resources/AppStrings.h"
#include "resources/ServerDatabase.h"

namespace app {

namespace serverdb = res::serverdb;

// ---------------------------------------------------------------------------------------------
// The absence-reasons table

void TConnectSequence::UpgradeReasonTable() {
  namespace reason = serverdb::reason;
  auto probe = client::NewQuery(qdbCommand_, res::kSqlReasonsProbe);
  probe->Open();
  if (!probe->Active()) return;
  client::TQTable statement;
  statement.SetQDBCommand(&qdbCommand_);
  const auto send = [&statement](res::Text sql) {
    statement.SetSQL(sql);
    statement.ExecSQL();
    statement.Close();
  };
  const auto hasField = [&probe](std::string_view name) {
    for (int i = 0; i < probe->FieldCount(); ++i)
      if (probe->Fields(i).FieldName() == name) return true;
    return false;
  };

  bool changed = false;
  const platform::TField* op = probe->FindField(std::string(reason::kOperator));
  if (!op) {
    send(res::kSqlReasonsAddOperator);
    changed = true;
  } else if (op->DataType() != platform::ftString ||
             op->Size() != static_cast<size_t>(reason::kOperatorSize)) {
    // Every stored author is kept: the values wait in a column of the new type while the old
    // column makes way for the new one.
    for (res::Text sql : {res::kSqlReasonsAddOperatorKeep, res::kSqlReasonsSaveOperator,
                          res::kSqlReasonsDropOperator, res::kSqlReasonsAddOperator,
                          res::kSqlReasonsRestoreOperator, res::kSqlReasonsDropOperatorKeep})
      send(sql);
    protocol_.AddMessage(mkWarning, std::string(res::kReasonsOperatorConverted));
    changed = true;
  }
  if (!hasField(reason::kTimeStart)) {
    send(res::kSqlReasonsAddTimeStart);
    send(res::kSqlReasonsAddTimeEnd);
    send(res::kSqlReasonsFillTimes);
    changed = true;
  }
  if (!hasField(reason::kButNotCalc)) {
    send(res::kSqlReasonsAddButNotCalc);
    changed = true;
  }
  if (changed) protocol_.AddMessage(mkWarning, std::string(res::kReasonsUpgraded));
}

}  // namespace app
