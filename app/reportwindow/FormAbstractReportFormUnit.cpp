/*
 * Builds the report window and its result grid. TReportGrid wraps a TReportTableModel and keeps
 * column widths in a map by field name: looks set them through SetFieldWidth, the user through
 * header drags, and FitColumns from measured texts; ApplyColumns writes them back after every
 * model reset. TAbsractReportForm lays out the employee chooser, the grid and the rights tree, and
 * takes the run's data through IDataInterface. DataComplete settles the chooser, applies its
 * choice and queues a column fit. Choosing an employee filters the shared table to that employee's
 * rows and shows the employee's rights tree.
 */
#include "app/reportwindow/FormAbstractReportFormUnit.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>

#include "app/common/AppGlobals.h"
#include "app/common/Images.h"
#include "app/common/MessageBox.h"
#include "app/reportwindow/AccessTreeView.h"
#include "model/ErrorText.h"
#include "platform/FormatSettings.h"
#include "platform/TextFormat.h"
#include "qttext/QtText.h"
#include "reports/Report.h"
#include "resources/AppStrings.h"

namespace app {

using qttext::ToQt;

// ---------------------------------------------------------------------------------------------
// The grid

TReportGrid::TReportGrid(QWidget* parent) : QTableView(parent), model_(new TReportTableModel(this)) {
  setModel(model_);
  model_->SetMeasureFont(font());
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setTabKeyNavigation(true);
  setShowGrid(true);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  // Rows of one height: the view then places any of hundreds of thousands of rows at once.
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setHighlightSections(false);

  // applying_ is raised before a reset, so header resizes caused by the reset are not kept as the
  // user's widths; ApplyColumns lowers it once the kept widths are back.
  connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { applying_ = true; });
  connect(model_, &QAbstractItemModel::modelReset, this, &TReportGrid::ApplyColumns);
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, &TReportGrid::SectionResized);
}

void TReportGrid::SetOnGetCellParams(reports::TGetCellColor handler) {
  model_->SetCellColorHandler(handler);
}

void TReportGrid::SetFieldWidth(const std::string& fieldName, int width) {
  // A look for a field the table lacks is dropped rather than kept for later.
  if (model_->ColumnOfField(fieldName) < 0) return;
  widths_[fieldName] = ScaledWidth(width);
  ApplyColumns();
}

int TReportGrid::ScaledWidth(int width) const {
  constexpr double kDesignDigitWidth = 6;
  const double digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
  // For example, a font whose '0' is 8 pixels wide turns a look's 60 into qRound(60*8/6) = 80. A
  // digit of 6 pixels or less keeps 60, so columns are never narrowed.
  return digit > kDesignDigitWidth ? qRound(width * digit / kDesignDigitWidth) : width;
}

void TReportGrid::ApplyColumns() {
  applying_ = true;
  for (int c = 0; c < model_->columnCount(); ++c) {
    const platform::TField* field = model_->FieldOfColumn(c);
    if (!field) continue;
    // A column with no kept width keeps whatever width the view gives it.
    if (const auto it = widths_.find(field->FieldName()); it != widths_.end())
      setColumnWidth(c, it->second);
    setColumnHidden(c, !field->Visible);
  }
  applying_ = false;
}

void TReportGrid::FitColumns() {
  // Cells hold plain text: the text's width, the margins the style leaves on both sides of it,
  // and the grid line.
  const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) +
                      (showGrid() ? 1 : 0);
  const QFontMetricsF metrics(font());
  for (int c = 0; c < model_->columnCount(); ++c) {
    const platform::TField* field = model_->FieldOfColumn(c);
    if (!field || isColumnHidden(c)) continue;
    // The few widest texts as drawn, or as counted when that is wider.
    qreal widest = 0;
    // WidestTexts gives widths counted with the model's character advances; the larger of the
    // counted and drawn widths is taken.
    for (const TWidestText& t : model_->WidestTexts(c))
      widest = std::max({widest, metrics.horizontalAdvance(QString::fromStdString(t.Text)), t.Width});
    const int text = static_cast<int>(std::ceil(widest));
    // A width never drops below the current width or the header's hint; a column with no text gets
    // 0 from its own term, so the header decides it.
    widths_[field->FieldName()] = std::max(
        {columnWidth(c), horizontalHeader()->sectionSizeHint(c), text > 0 ? text + margins : 0});
  }
  ApplyColumns();
}

void TReportGrid::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  // The model counts text widths in the grid's font, so it is told of each font change.
  if (event->type() == QEvent::FontChange) model_->SetMeasureFont(font());
}

void TReportGrid::SectionResized(int column, int, int newSize) {
  // During ApplyColumns or a reset the resize is the code's own; a size of 0 comes from hiding.
  if (applying_ || newSize <= 0) return;  // hiding a column is no width of the user's
  if (const platform::TField* field = model_->FieldOfColumn(column))
    widths_[field->FieldName()] = newSize;
}

// ---------------------------------------------------------------------------------------------
// The window

TAbsractReportForm::TAbsractReportForm(QWidget* parent) : TMdiChildForm(parent) {
  setWindowIcon(ResourceIcon("REPORTFORM"));
  resize(800, 479);

  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  TopPanel = new QFrame(body);
  TopPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  TopPanel->setFixedHeight(31);
  auto* top = new QHBoxLayout(TopPanel);
  top->setContentsMargins(8, 3, 8, 3);
  DescLabel = new QLabel(ToQt(res::kEmployeeChooserLabel), TopPanel);
  PeopleName = new QComboBox(TopPanel);
  // 200 pixels, or as wide as its longest name once the run has handed over every employee (a
  // box that follows its contents measures every entry again at each one added).
  PeopleName->setMinimumWidth(200);
  DescLabel->setBuddy(PeopleName);
  top->addWidget(DescLabel);
  top->addWidget(PeopleName);
  top->addStretch(1);
  layout->addWidget(TopPanel);

  Splitter = new QSplitter(Qt::Horizontal, body);
  ResultsGrid = new TReportGrid(Splitter);
  RightsTree = new QTreeWidget(Splitter);
  RightsTree->setHeaderHidden(true);
  RightsTree->setIndentation(19);
  RightsTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Splitter->addWidget(ResultsGrid);
  Splitter->addWidget(RightsTree);
  // Only the grid grows with the window; the tree keeps its width.
  Splitter->setStretchFactor(0, 1);
  Splitter->setStretchFactor(1, 0);
  Splitter->setCollapsible(0, false);
  Splitter->setCollapsible(1, false);
  layout->addWidget(Splitter, 1);
  setWidget(body);

  // The user's choice only: DataComplete runs the change itself after settling the chooser.
  connect(PeopleName, &QComboBox::activated, this, &TAbsractReportForm::PeopleNameChange);
  connect(Splitter, &QSplitter::splitterMoved, this, &TAbsractReportForm::SplitterMoved);
  // FormCreate puts the all-employees item at index 0 and starts with the tree hidden.
  FormCreate();
}

TAbsractReportForm::~TAbsractReportForm() = default;

void TAbsractReportForm::FormCreate() {
  DataCompleteFlag = false;
  // The data -1 maps to no employee in EmployeeAt; that is how the all-employees item is told
  // apart.
  PeopleName->addItem(ToQt(res::kAllEmployees), -1);
  PeopleName->setCurrentIndex(0);
  HideRightsTree();
  RightsTreeWidth = kDefaultRightsTreeWidth;
  SetInterfaceFont(this);
}

std::shared_ptr<platform::TDataSet> TAbsractReportForm::GetDataSet() const {
  return ResultsGrid->Model()->DataSet();
}

void TAbsractReportForm::SetDataSet(std::shared_ptr<platform::TDataSet> dataSet) {
  // The model subscribes to the new table's notices and rebuilds its columns from it.
  ResultsGrid->Model()->SetDataSet(std::move(dataSet));
}

reports::TReportInfo TAbsractReportForm::GetReportInfo() const {
  return {DateFrom, DateTo, FirmName, DepartmentName};
}

void TAbsractReportForm::SetReport(const reports::TReport& report,
                                   reports::TReportColumnVisualInfoList visualInfo) {
  DateFrom = report.DateFrom;
  DateTo = report.DateTo;
  DepartmentName = report.DepartmentName;
  FirmName = report.FirmName;
  setWindowTitle(ToQt(platform::Format(
      res::kReportWindowCaption,
      {report.GetCaption(), platform::DateToStr(DateFrom), platform::DateToStr(DateTo)})));

  TReportTableModel* model = ResultsGrid->Model();
  // Looks resolve against the columns the model already has, so SetDataSet must come first; a look
  // for an absent field is ignored.
  model->SetColumnLooks(visualInfo);
  for (const reports::TReportColumnVisualInfo& look : visualInfo)
    ResultsGrid->SetFieldWidth(look.FieldName, look.Width);

  // A hidden column stays in the table; its field is made invisible, which also hides it here.
  if (const std::shared_ptr<platform::TDataSet> table = model->DataSet()) {
    for (const std::string& name : report.HiddenColumns) {
      if (platform::TField* field = table->FindField(name)) field->Visible = false;
    }
  }
  ResultsGrid->ApplyColumns();
}

void TAbsractReportForm::DataComplete() {
  DataCompleteFlag = true;
  // For example, the all-employees item plus one employee gives a count of 2. Removing index 0
  // leaves one item, which PeopleNameChange treats as a one-employee window.
  if (PeopleName->count() == 2) PeopleName->removeItem(0);  // the only employee stands alone
  PeopleName->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  PeopleName->setCurrentIndex(0);
  // Called directly, because setCurrentIndex does not emit activated.
  PeopleNameChange();
  // The grid shows the rows once the run has handed the table back, after this call: then the
  // columns take the widths their texts need.
  QMetaObject::invokeMethod(ResultsGrid, &TReportGrid::FitColumns, Qt::QueuedConnection);
}

void TAbsractReportForm::AddEmployee(std::shared_ptr<model::TEmployee> employee) {
  if (!employee) return;
  // The item data is the index into employees_, not the employee's ID. A null employee adds
  // nothing.
  PeopleName->addItem(ToQt(employee->FIO), static_cast<int>(employees_.size()));
  employees_.push_back(std::move(employee));
}

reports::IReportGrid& TAbsractReportForm::GetGrid() { return *ResultsGrid; }

const model::TEmployee* TAbsractReportForm::EmployeeAt(int item) const {
  if (item < 0 || item >= PeopleName->count()) return nullptr;
  const int index = PeopleName->itemData(item).toInt();
  // The -1 of the all-employees item, and any index past employees_, give null.
  if (index < 0 || index >= static_cast<int>(employees_.size())) return nullptr;
  return employees_[static_cast<size_t>(index)].get();
}

void TAbsractReportForm::PeopleNameChange() {
  try {
    const model::TEmployee* employee = EmployeeAt(PeopleName->currentIndex());
    if (PeopleName->count() == 1) {
      // A window of one employee holds only that employee's rows; it shows the rights as well.
      if (employee) ShowRightsTree(*employee);
      return;
    }
    // With a missing or inactive table the filter is skipped, but the rights tree is still
    // updated.
    if (const std::shared_ptr<platform::TDataSet> table = GetDataSet(); table && table->Active()) {
      table->DisableControls();
      // The guard turns controls back on even when filtering raises, so the model's rebuild, held
      // while they were off, is queued by ControlsEnabled.
      struct EnableControls {
        platform::TDataSet& table;
        ~EnableControls() { table.EnableControls(); }
      } enable{*table};
      if (!employee) {
        table->SetFiltered(false);
      } else {
        table->SetFilter(platform::Format(res::kEmployeeRowsFilter, {employee->ID}));
        table->SetFiltered(true);
      }
      // The cursor goes to the first row the new filter lets through.
      table->First();
    }
    if (employee)
      ShowRightsTree(*employee);
    else
      HideRightsTree();
  } catch (...) {
    // Any failure in filtering or in building the tree is shown here instead of leaving the slot.
    ShowExceptionBox(model::CurrentExceptionText());
  }
}

void TAbsractReportForm::ShowRightsTree(const model::TEmployee& employee) {
  ShowAccessTree(RightsTree,
                 model::FillAccessTree(Domain().AccessGroups, &employee, Domain().TimeWindows));
  RightsTree->show();
  Splitter->handle(1)->setEnabled(true);
  // For example, a splitter 800 wide with a 5-pixel handle and a kept width of 250 gives 545 and
  // 250. A splitter narrower than that gives the grid 0, not a negative size.
  const int total = Splitter->width() - Splitter->handleWidth();
  Splitter->setSizes({std::max(0, total - RightsTreeWidth), RightsTreeWidth});
}

void TAbsractReportForm::HideRightsTree() {
  RightsTree->hide();
  // With the handle disabled, the hidden tree cannot be dragged back into view.
  Splitter->handle(1)->setEnabled(false);
}

void TAbsractReportForm::SplitterMoved() {
  const QList<int> sizes = Splitter->sizes();
  // A size of 0, as when the tree is hidden, is not kept, so the tree returns at its last shown
  // width.
  if (sizes.size() > 1 && sizes[1] > 0) RightsTreeWidth = sizes[1];
}

}  // namespace app
