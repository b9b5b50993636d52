#pragma once
// The window of one report result, inside the main window: the result table in a read-only grid,
// a chooser that narrows the table to one employee, and that employee's access-rights tree. A
// report run fills it through IDataInterface; the export actions read it through the same
// interface. The window owns the result table and frees it with itself, and refuses to close
// until the run that fills it has finished.
#include <QTableView>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/common/MdiChildForm.h"
#include "app/reportwindow/ReportTableModel.h"
#include "model/DataInterface.h"
#include "platform/DateTime.h"
#include "reports/ReportContract.h"

class QComboBox;
class QFrame;
class QLabel;
class QSplitter;
class QTreeWidget;

namespace app {

// The result grid: a read-only table view over the result table. Column widths are kept by field
// name, so that a new filter (which resets the model) keeps the widths the user gave them.
class TReportGrid : public QTableView, public reports::IReportGrid {
  Q_OBJECT
 public:
  explicit TReportGrid(QWidget* parent = nullptr);

  void SetOnGetCellParams(reports::TGetCellColor handler) override;
  TReportTableModel* Model() const { return model_; }

  // The width of the column of that field (exact name), as a look gives it; ignored when there
  // is no such column.
  void SetFieldWidth(const std::string& fieldName, int width);
  // A look's width on this grid. Looks give pixels of the classic 8-point interface font, whose
  // digits are 6 pixels wide; with a wider font the columns widen alike, so that the times and
  // dates they were made for still fit.
  int ScaledWidth(int width) const;
  // Hides the columns of invisible fields and gives every column its kept width.
  void ApplyColumns();
  // Widens every column, as a user would, to its title and to the widest text of all its rows;
  // a column keeps its look's width when that is more.
  void FitColumns();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void SectionResized(int column, int oldSize, int newSize);

  TReportTableModel* model_;
  std::map<std::string, int> widths_;
  bool applying_ = false;
};

class TAbsractReportForm : public TMdiChildForm, public reports::IDataInterface {
  Q_OBJECT
 public:
  static constexpr int kDefaultRightsTreeWidth = 250;

  explicit TAbsractReportForm(QWidget* parent = nullptr);
  ~TAbsractReportForm() override;

  // ---- IDataInterface
  std::shared_ptr<platform::TDataSet> GetDataSet() const override;
  void SetDataSet(std::shared_ptr<platform::TDataSet> dataSet) override;
  reports::TReportInfo GetReportInfo() const override;
  void SetReport(const reports::TReport& report,
                 reports::TReportColumnVisualInfoList visualInfo) override;
  void DataComplete() override;
  void AddEmployee(std::shared_ptr<model::TEmployee> employee) override;
  reports::IReportGrid& GetGrid() override;

  // The chooser's choice: all rows, or one employee's rows and rights.
  void PeopleNameChange();
  // The user dragged the splitter: the tree comes back at this width.
  void SplitterMoved();

  platform::TDateTime DateFrom = 0;
  platform::TDateTime DateTo = 0;
  bool DataCompleteFlag = false;  // the run has finished filling the window
  std::string DepartmentName;
  std::string FirmName;
  int RightsTreeWidth = kDefaultRightsTreeWidth;

  QFrame* TopPanel;
  QLabel* DescLabel;
  QComboBox* PeopleName;
  TReportGrid* ResultsGrid;
  QSplitter* Splitter;
  QTreeWidget* RightsTree;

 protected:
  bool FormCloseQuery() override { return DataCompleteFlag; }

 private:
  void FormCreate();
  // The employee of a chooser item; null for the all-employees item.
  const model::TEmployee* EmployeeAt(int item) const;
  void ShowRightsTree(const model::TEmployee& employee);
  void HideRightsTree();

  // The employees handed over by the run, in the order they came.
  std::vector<std::shared_ptr<model::TEmployee>> employees_;
};

}  // namespace app
