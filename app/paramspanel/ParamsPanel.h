#pragma once
// The report-parameter panel of the main window: the report kind, the period and the thresholds
// on one page, the department and its people (with an incremental search) on the other, the run
// button below them, and the grip beside them that collapses the panel, expands it and drags its
// width. The main window docks it and wires its run button and its employee menu; the report
// launch takes the panel's choice as one value.
#include <QFrame>
#include <cstdint>
#include <string>
#include <vector>

#include "model/DataInterface.h"
#include "platform/DateTime.h"

class QComboBox;
class QDate;
class QDateEdit;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace model {
class TProgramParamsUrv;
class TReadRegEditParam;
}  // namespace model
namespace platform {
class SettingsStore;
}

namespace app {

class THLImage;
class TUpDown;

// A threshold edit's text, read the one way every rule of the panel and the launch reads it:
// blanks around it and one leading '+' are dropped; what is left is a whole number of 32 bits,
// digits too many for one (a number above every threshold), or no number.
struct TThreshold {
  enum TKind : uint8_t { NoNumber, Number, TooLarge };
  TKind Kind = NoNumber;
  int32_t Value = 0;  // of a Number
  std::string Text;   // as typed
};
TThreshold ReadThreshold(const QString& text);

// What the panel hands the report launch when the run button is pressed, each control read once.
struct TReportChoice {
  int Kind = -1;  // the report kind of the chosen entry; -1 without one
  // The pickers' calendar dates.
  platform::TDateTime DateFrom = 0;
  platform::TDateTime DateOn = 0;
  bool DepartmentChosen = false;  // false: all departments
  std::string DepartmentName;     // empty for all departments
  int32_t DepartmentId = -1;      // the chosen department's ID
  // Every listed person with the check mark, in the list's order.
  std::vector<model::TSelectionItem> People;
  TThreshold OverTime;
  TThreshold Tardiness;
  int32_t SmokeTime = 0;  // the up-down's position, not the edit's text
};

class TParamsPanel : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kCollapsedPanelWidth = 15;
  static constexpr int kGripDragThreshold = 10;

  // The panel reads the program parameters (future dates, full names); it never grows wider than
  // half of the frame window.
  TParamsPanel(const model::TProgramParamsUrv& params, QWidget* frame);

  // ---- Collapsing: the panel is collapsed exactly when its width is not the expanded width.
  bool IsPanelCollapsed() const { return LeftPanelWidth() != ExpandedPanelWidth; }
  int LeftPanelWidth() const;
  void ExpandPanel();
  void CollapsePanel();
  void HideShowBarExecute();  // collapses or expands
  // The grip: enabled when connected; its picture follows the panel.
  void SetGripEnabled(bool enabled);
  // The grip's picture alone is disabled, as a connection starts or ends.
  void DisableGripImage();
  // Widens the expanded panel when the interface font needs more than its designed width.
  void FitExpandedPanelWidth();
  // Focuses the first control of the page shown.
  void FocusActivePage();

  int ExpandedPanelWidth = 215;
  int ExpandedSubPanelWidth = 200;

  // The report kind, the period, the department, the people and the three numbers as chosen now.
  TReportChoice ReportChoice() const;

  // ---- The report page.
  void FillReportTypes();
  int SelectedReportKind() const;  // -1 without a selection
  // The smoke-break threshold with its label, up-down and unit: shown exactly when the method of
  // soft absences is the smoke-break method.
  void ShowSmokeTimeControls(int32_t softAbsencesMethod);
  // The thresholds and the period as the settings keep them; the report kind is only written.
  void ReadValues(const model::TReadRegEditParam& reader);
  void WriteValues(platform::SettingsStore& store) const;
  // After the options: a threshold left above its up-down's range goes back to the up-down's
  // position, and without future reports a later date goes back to today.
  void PullBackThresholds();
  void PullBackFutureDates();
  // Today's date by the program's clock.
  static QDate Today();

  // ---- The people page.
  // Lists the domain's departments: item 0 stands for all of them, then one item per department.
  void FillDepartments();
  // The domain's department of the selected item; null for all departments, and for one the
  // domain no longer holds.
  const model::TDivisionInfo* SelectedDivision() const;
  void DeptsListChange();  // rebuilds the people list for the chosen department
  // Shows the listed people by their short or full names; the order, the check marks and the
  // selection stay.
  void ShowPeopleNames(bool fullNames);
  // Sizes the people list's columns to the tab numbers and the names it shows.
  void FitPeopleColumns();
  void ApplyShowPeopleStatus(bool show);
  // The people list's items as the domain's selection entries (check box and employee index).
  std::vector<model::TSelectionItem> PeopleSelection() const;
  // The index in the domain's employees of the selected person; -1 without a selection.
  int SelectedEmployeeIndex() const;

  // The run button, which the frame wires to the report launch. Every control carries the name
  // the program's forms give it as its object name, by which tests and tools drive it as a user
  // would.
  QPushButton* RunButton() const { return runButton_; }

 signals:
  // The panel was expanded (also by a drag of the grip) or collapsed.
  void PanelShown(bool shown);
  // The employee menu is asked for at a point of the screen, over a listed person.
  void EmployeeContextRequested(const QPoint& globalPos);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildQueryPage();
  void BuildThresholds(QVBoxLayout* page);
  void BuildPeoplePage();
  void BuildGrip();
  void ConnectPeoplePage();
  // Each control's object name: its name in the program's forms.
  void NameControls();
  void SetLeftPanelWidth(int width);
  void SetGripPicture(bool selected);
  // Params, ReportType and RunButton shown or hidden.
  void ShowControls(bool show);
  void ThresholdExit(QLineEdit* edit, TUpDown* upDown);
  void DateOnExit(QDateEdit* picker);
  bool ThresholdKeyPress(QKeyEvent* event);
  bool PeoplesListKeyPress(QKeyEvent* event);
  void FindNameChange();
  void HidePeopleSearch();
  void PopupEmployeeContext(const QPoint& viewportPos);
  // A people-list item's name column (and its tip) for the employee.
  void ShowPeopleName(QTreeWidgetItem* item, const model::TEmployee& e, bool fullNames) const;
  void SetAllChecks(Qt::CheckState state);
  bool GripMouseEvent(QEvent* event);
  void GripMouseDown(const QPoint& globalPos);
  void GripMouseMove(const QPoint& globalPos);
  void GripMouseUp();

  const model::TProgramParamsUrv& programParams_;
  QWidget* frame_;
  QWidget* leftSubPanel_ = nullptr;
  QFrame* rightSubPanel_ = nullptr;
  THLImage* hideShowPanelImage_ = nullptr;
  QTabWidget* params_ = nullptr;
  QWidget* queryParams_ = nullptr;
  QWidget* peoples_ = nullptr;
  QComboBox* reportType_ = nullptr;
  QDateEdit* dateFrom_ = nullptr;
  QDateEdit* dateOn_ = nullptr;
  QLineEdit* overTime_ = nullptr;
  QLineEdit* tardiness_ = nullptr;
  QLineEdit* smokeTime_ = nullptr;
  TUpDown* overTimeUpDown_ = nullptr;
  TUpDown* tardinessUpDown_ = nullptr;
  TUpDown* smokeTimeUpDown_ = nullptr;
  QLabel* smokeTimeLabel_ = nullptr;
  QLabel* smokeTimeMinuteLabel_ = nullptr;
  QComboBox* deptsList_ = nullptr;
  QLabel* peoplesCount_ = nullptr;
  QTreeWidget* peoplesList_ = nullptr;
  QToolButton* selectAllButton_ = nullptr;
  QToolButton* deSelectAllButton_ = nullptr;
  QToolButton* invertButton_ = nullptr;
  QWidget* findPanel_ = nullptr;
  QLineEdit* findName_ = nullptr;
  QPushButton* runButton_ = nullptr;
  QWidget* peoplesViewport_ = nullptr;  // resizing it refits the people list's columns
  bool gripPressed_ = false;  // a press on the grip is under way
  bool gripDragged_ = false;  // that press has moved the grip
  int gripAnchorX_ = 0;       // the pointer's screen x that the grip's present edge stands for
};

}  // namespace app
