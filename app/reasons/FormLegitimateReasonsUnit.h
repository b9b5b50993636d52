#pragma once
// The window of one employee's legitimate absence reasons, inside the main window: the rows of
// the server's REASON table for that employee in a read-only grid ordered by start date and time,
// and the actions that add, edit and delete them. Every change is sent to the server at once;
// then the window reads the employee's rows anew, so that it shows what the server holds. A
// restricted operator adds only reasons that are not legitimate, keeps the legitimacy of the rows
// he edits and deletes nothing.
#include <QSortFilterProxyModel>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/common/MdiChildForm.h"
#include "model/DataInterface.h"

class QAction;
class QTableView;
class QToolBar;

namespace client {
class TQDBCommand;
class TQMemTable;
class TQTable;
}  // namespace client

namespace platform {
class TDataSet;
}

namespace app {

class TDialogReason;
class TReportTableModel;

// Orders the rows of a table model by the values of some of its fields (the first field, then
// the next on a tie, then the table's own order). It sorts when told to, not on every change, so
// that a row is placed once its edit is over.
class TSortedTableModel : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  TSortedTableModel(TReportTableModel* source, std::vector<std::string> sortFields,
                    QObject* parent = nullptr);
  // Sorts the rows anew.
  void Resort();

 protected:
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

 private:
  TReportTableModel* source_;
  std::vector<std::string> sortFields_;
};

class TFormLegitimateReasons : public TMdiChildForm {
  Q_OBJECT
 public:
  // No employee throws std::invalid_argument("Не указан сотрудник!"). Without an operator the
  // rows are written by "Неизвестный пользователь" with full rights.
  TFormLegitimateReasons(QWidget* owner, const model::TEmployee* employee,
                         const model::TSecurityInfo* securityInfo);
  ~TFormLegitimateReasons() override;

  // Replaces the window's rows by those of the data set (fields matched by name).
  void LoadReasons(platform::TDataSet& source);
  // A new remote table with the statement that reads the employee's reasons.
  std::unique_ptr<client::TQTable> ReasonsQuery() const;

  // Reads the employee's rows from the server anew, the current row kept where it is still
  // there: once the link is back, the window shows what the server holds, also a change whose
  // answer was lost with the link. A failure is shown in the application's error box.
  void ReloadReasons();

  // ---- Handlers.
  void ActionAddReasonExecute();
  void ActionEditReasonExecute();
  void ActionDeleteReasonExecute();
  // The enabled rules of the three actions, run when the program goes idle.
  void UpdateActions();
  void ReasonsDBGridDblClick();

  // The grid's current row as the table's row; -1 without one.
  int32_t CurrentTableRow() const;
  // Makes the grid's current row the one of that table row.
  void SelectTableRow(int32_t row);

  std::string FEmployeeFIO;
  int32_t FEmployeeID = -1;
  client::TQDBCommand* QDBCommand = nullptr;
  model::TSecurityInfo FSecurityInfo;

  std::shared_ptr<client::TQMemTable> ReasonsTable;
  QToolBar* ToolBar;
  QTableView* ReasonsDBGrid;
  QAction* ActionAddReason;
  QAction* ActionEditReason;
  QAction* ActionDeleteReason;

 private:
  void CreateReasonsTable();
  void SetupGrid();
  // Whether the window's client is connected.
  bool Connected() const;
  // Reads the employee's rows from the server anew; false, with the rows as they were, when they
  // could not be read.
  bool ReadRowsAgain();
  // Reads the employee's rows from the server into the window; raises when they cannot be read.
  void ReadRows();
  // The table row of the reason with that ID; -1 when the table holds none.
  int32_t TableRowOfId(int32_t id);
  // The statement's parameters from the dialog: dates, times and the three texts.
  void SetReasonParams(client::TQTable& query, const TDialogReason& dialog) const;
  // Puts the dialog's values into the current row of the table being edited.
  void WriteRow(const TDialogReason& dialog);
  // Runs an action; what it raises is shown in the application's error box.
  template <class F>
  void Guarded(F&& action);

  TReportTableModel* FModel;
  TSortedTableModel* FSorted;
};

}  // namespace app
