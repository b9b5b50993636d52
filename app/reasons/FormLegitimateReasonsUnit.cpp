/*
 * Shows one employee's absence reasons, read from the server into an in-memory table and drawn in
 * a grid through a report model and a sort layer that orders by start date, then start time. Add,
 * edit and delete each open the reason dialog or a question, send one statement to the server,
 * then read the employee's rows again and select the affected row. When that re-read fails, edit
 * and delete change the in-memory table by hand so the window still shows what was written. A
 * table bookmark (a row of the table) is what the table, the model and the sort layer share:
 * CurrentTableRow maps the grid's current index back to it, and SelectTableRow maps it forward.
 * The three toolbar actions run through Guarded, which turns an exception into a message box and
 * then refreshes which actions are enabled; that refresh also runs whenever the event loop goes
 * idle.
 */
#include "app/reasons/FormLegitimateReasonsUnit.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <set>
#include <stdexcept>

#include "app/common/Images.h"
#include "app/common/MessageBox.h"
#include "app/reasons/DialogReasonUnit.h"
#include "app/reportwindow/ReportTableModel.h"
#include "client/UQCommand.h"
#include "client/UQMemTable.h"
#include "client/UQTable.h"
#include "model/ErrorText.h"
#include "model/uparams.h"
#include "platform/FormatSettings.h"
#include "platform/TextFormat.h"
#include "qttext/QtText.h"
#include "resources/ReasonsStrings.h"
#include "resources/ServerDatabase.h"

namespace app {

using qttext::ToQt;

namespace {

namespace reason = res::serverdb::reason;

// The window's own names of its table's fields.
constexpr const char* kId = "ID";
constexpr const char* kEmployeeId = "EmployeeID";
constexpr const char* kDateStart = "DateStart";
constexpr const char* kDateEnd = "DateEnd";
constexpr const char* kTimeStart = "TimeStart";
constexpr const char* kTimeEnd = "TimeEnd";
constexpr const char* kReason = "Reason";
constexpr const char* kComments = "Comments";
constexpr const char* kGoodTime = "GoodTime";
constexpr const char* kButNotCalc = "ButNotCalc";
constexpr const char* kOperator = "Operator";
// Field widths of the three string fields of the in-memory table.
constexpr size_t kReasonSize = 20;
constexpr size_t kCommentsSize = 255;
constexpr size_t kOperatorSize = 30;

// The flag goes into the text of the insert and update statements as one of two resource texts,
// not as a parameter.
std::string GoodTimeText(bool goodTime) {
  return std::string(goodTime ? reason::kGoodTimeTrue : reason::kGoodTimeFalse);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The sort layer

TSortedTableModel::TSortedTableModel(TReportTableModel* source, std::vector<std::string> sortFields,
                                     QObject* parent)
    : QSortFilterProxyModel(parent), source_(source), sortFields_(std::move(sortFields)) {
  // lessThan compares the source's kSortKeyRole values, so sort keys are turned on for the source
  // before it is attached.
  source_->SetSortKeys(true);
  // The order changes only when Resort is called, so rows do not jump while the table is being
  // filled or edited; every change to the rows is followed by Resort.
  setDynamicSortFilter(false);
  setSourceModel(source_);
}

void TSortedTableModel::Resort() {
  // The column of the first sort field, or -1 when there is none or the model lacks it; sort(-1)
  // keeps the source's order. When the proxy already sorts on that column, invalidate re-sorts
  // every row against the new data.
  const int column = sortFields_.empty() ? -1 : source_->ColumnOfField(sortFields_.front());
  if (sortColumn() != column || column < 0)
    sort(column);
  else
    invalidate();
}

// Compares two source rows field by field in sortFields_ order, skipping fields the model lacks.
// Example: two rows with the same DateStart and TimeStart 13:30 and 08:00 are tied on the date, so
// the 08:00 row comes first.
bool TSortedTableModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  for (const std::string& name : sortFields_) {
    const int column = source_->ColumnOfField(name);
    if (column < 0) continue;
    const QVariant a = source_->index(left.row(), column).data(TReportTableModel::kSortKeyRole);
    const QVariant b = source_->index(right.row(), column).data(TReportTableModel::kSortKeyRole);
    // A null value comes first.
    if (!a.isValid() || !b.isValid()) {
      // Exactly one null: the null one is less. Both null: the next field decides.
      if (a.isValid() != b.isValid()) return !a.isValid();
      continue;
    }
    // An Unordered result, from values that cannot be compared, falls through to the next field
    // like equality.
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less) return true;
    if (order == QPartialOrdering::Greater) return false;
  }
  // Equal keys keep the table's order.
  return left.row() < right.row();
}

// ---------------------------------------------------------------------------------------------
// The window

TFormLegitimateReasons::TFormLegitimateReasons(QWidget* owner, const model::TEmployee* employee,
                                               const model::TSecurityInfo* securityInfo)
    : TMdiChildForm(owner) {
  // Throws before any widget is built; there is no window without an employee.
  if (!employee) throw std::invalid_argument(std::string(res::kReasonsNoEmployee));
  // Without security info the operator is unrestricted and is named by a resource text; the values
  // are copied, so the pointer is not used after the constructor.
  FSecurityInfo.Restricted = securityInfo ? securityInfo->Restricted : false;
  FSecurityInfo.FIO = securityInfo ? securityInfo->FIO : std::string(res::kUnknownOperator);
  FEmployeeID = employee->ID;
  FEmployeeFIO = employee->FIO;
  setWindowTitle(ToQt(platform::Format(res::kReasonsWindowCaption, {FEmployeeFIO})));
  setWindowIcon(ImageListIcon(img::kReasons));
  resize(553, 200);
  setMinimumSize(150, 150);

  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // Each action gets its caption, tool tip and status tip from one resource text and is parented
  // to the window.
  const auto action = [this](const res::ActionText& text, const char* image) {
    auto* a = new QAction(ResourceIcon(image), ToQt(text.Caption), this);
    a->setToolTip(ToQt(text.Hint));
    a->setStatusTip(ToQt(text.Hint));
    return a;
  };
  ActionAddReason = action(res::kActionAddReason, "reason_add");
  ActionEditReason = action(res::kActionEditReason, "reason_edit");
  ActionDeleteReason = action(res::kActionDeleteReason, "reason_delete");
  ToolBar = new QToolBar(body);
  ToolBar->setIconSize(QSize(16, 16));
  ToolBar->addAction(ActionAddReason);
  ToolBar->addSeparator();
  ToolBar->addAction(ActionEditReason);
  ToolBar->addSeparator();
  ToolBar->addAction(ActionDeleteReason);
  layout->addWidget(ToolBar);

  // The table must exist before the model takes it as its data set, and the model before the sort
  // layer wraps it.
  CreateReasonsTable();
  FModel = new TReportTableModel(this);
  FModel->SetDataSet(ReasonsTable);
  FSorted = new TSortedTableModel(FModel, {kDateStart, kTimeStart}, this);
  ReasonsDBGrid = new QTableView(body);
  ReasonsDBGrid->setModel(FSorted);
  SetupGrid();
  layout->addWidget(ReasonsDBGrid, 1);
  setWidget(body);

  // Wrapped in Guarded: a failing statement shows a message box instead of leaving the slot, and
  // the actions are refreshed afterwards.
  connect(ActionAddReason, &QAction::triggered, this,
          [this] { Guarded([this] { ActionAddReasonExecute(); }); });
  connect(ActionEditReason, &QAction::triggered, this,
          [this] { Guarded([this] { ActionEditReasonExecute(); }); });
  connect(ActionDeleteReason, &QAction::triggered, this,
          [this] { Guarded([this] { ActionDeleteReasonExecute(); }); });
  // A double click goes through ReasonsDBGridDblClick, which triggers the edit action, so it is
  // guarded too.
  connect(ReasonsDBGrid, &QTableView::doubleClicked, this,
          &TFormLegitimateReasons::ReasonsDBGridDblClick);
  // The rules follow the program's state whenever the event loop has nothing left to do.
  if (auto* loop = QAbstractEventDispatcher::instance())
    connect(loop, &QAbstractEventDispatcher::aboutToBlock, this,
            &TFormLegitimateReasons::UpdateActions);
  // Sets the first state before the event loop has blocked even once.
  UpdateActions();
}

TFormLegitimateReasons::~TFormLegitimateReasons() {
  // The model lets go of the table before the table goes.
  FModel->SetDataSet(nullptr);
}

void TFormLegitimateReasons::CreateReasonsTable() {
  ReasonsTable = std::make_shared<client::TQMemTable>("ReasonsTable");
  client::TQMemTable& t = *ReasonsTable;
  // A null date shows as empty text; any other date uses the resource date format. The same text
  // handler serves both date fields.
  const auto date = [](const platform::TField& field, std::string& text) {
    text = field.IsNull()
               ? std::string()
               : platform::FormatDateTime(std::string(res::kReasonsDateFormat), field.AsDateTime());
  };
  // ID is hidden but is how rows are found again after each re-read.
  t.AddField(kId, platform::ftAutoInc).Visible = false;
  t.AddField(kEmployeeId, platform::ftInteger).Visible = false;
  platform::TField& dateStart = t.AddField(kDateStart, platform::ftDate);
  dateStart.SetDisplayLabel(std::string(res::kReasonsDateStart));
  dateStart.OnGetText = date;
  platform::TField& dateEnd = t.AddField(kDateEnd, platform::ftDate);
  dateEnd.SetDisplayLabel(std::string(res::kReasonsDateEnd));
  dateEnd.OnGetText = date;
  t.AddField(kTimeStart, platform::ftTime).SetDisplayLabel(std::string(res::kReasonsTimeStart));
  t.AddField(kTimeEnd, platform::ftTime).SetDisplayLabel(std::string(res::kReasonsTimeEnd));
  t.AddField(kReason, platform::ftString, kReasonSize)
      .SetDisplayLabel(std::string(res::kReasonsReason));
  platform::TField& comments = t.AddField(kComments, platform::ftString, kCommentsSize);
  comments.SetDisplayLabel(std::string(res::kReasonsComments));
  // Hidden in the grid but kept so the edit dialog can load the comment.
  comments.Visible = false;
  platform::TField& goodTime = t.AddField(kGoodTime, platform::ftBoolean);
  goodTime.SetDisplayLabel(std::string(res::kReasonsGoodTime));
  goodTime.Alignment = platform::taCenter;
  goodTime.OnGetText = [](const platform::TField& field, std::string& text) {
    text = field.AsBoolean() ? res::kReasonsYes : res::kReasonsNo;
  };
  platform::TField& butNotCalc = t.AddField(kButNotCalc, platform::ftInteger);
  butNotCalc.SetDisplayLabel(std::string(res::kReasonsButNotCalc));
  butNotCalc.Alignment = platform::taCenter;
  butNotCalc.OnGetText = [](const platform::TField& field, std::string& text) {
    // ButNotCalc is an integer: 0 shows no and any other value shows yes; this window itself
    // writes only 0 or 1.
    text = field.AsInteger() == 0 ? res::kReasonsNo : res::kReasonsYes;
  };
  t.AddField(kOperator, platform::ftString, kOperatorSize)
      .SetDisplayLabel(std::string(res::kReasonsOperator));
  // The table opens empty; LoadReasons fills it.
  t.Open();
}

void TFormLegitimateReasons::SetupGrid() {
  QTableView& grid = *ReasonsDBGrid;
  // Read-only, with single whole-row selection, so the current row is the one that edit and delete
  // act on.
  grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid.setSelectionBehavior(QAbstractItemView::SelectRows);
  grid.setSelectionMode(QAbstractItemView::SingleSelection);
  grid.setShowGrid(true);
  grid.setWordWrap(false);
  grid.setCornerButtonEnabled(false);
  grid.verticalHeader()->hide();
  grid.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid.verticalHeader()->setDefaultSectionSize(grid.fontMetrics().height() + 6);
  grid.horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grid.horizontalHeader()->setHighlightSections(false);

  // The period in money green, the rest in the tool-tip colour; every title centred.
  reports::TReportColumnVisualInfoList looks;
  // A designed width of 0 adds nothing, because apply takes the largest of its candidate widths.
  const auto look = [&](const char* field, reports::TColor color, int width) {
    looks.push_back({color, reports::clBlack, field, width});
  };
  look(kDateStart, reports::clMoneyGreen, 65);
  look(kDateEnd, reports::clMoneyGreen, 65);
  look(kTimeStart, reports::clMoneyGreen, 50);
  look(kTimeEnd, reports::clMoneyGreen, 50);
  look(kReason, reports::clInfoBk, 0);
  look(kGoodTime, reports::clInfoBk, 0);
  look(kButNotCalc, reports::clInfoBk, 75);
  look(kOperator, reports::clInfoBk, 120);
  FModel->SetColumnLooks(looks);

  // The designed widths, widened where this desktop's font needs more for a date, a time or
  // the title.
  const auto apply = [this, looks] {
    QHeaderView* header = ReasonsDBGrid->horizontalHeader();
    const QFontMetrics metrics = ReasonsDBGrid->fontMetrics();
    for (int c = 0; c < FModel->columnCount(); ++c) {
      const platform::TField* field = FModel->FieldOfColumn(c);
      ReasonsDBGrid->setColumnHidden(c, !field || !field->Visible);
      if (!field || !field->Visible) continue;
      // Example: if "00.00.0000" advances 58 px, a date column gets max(header hint, 70, 65), so
      // 70 when the hint is smaller.
      int width = header->sectionSizeHint(c);
      if (field->DataType() == platform::ftDate)
        width = std::max(width, metrics.horizontalAdvance(QStringLiteral("00.00.0000")) + 12);
      if (field->DataType() == platform::ftTime)
        width = std::max(width, metrics.horizontalAdvance(QStringLiteral("00:00:00")) + 12);
      if (field->FieldName() == kReason) width = std::max(width, metrics.averageCharWidth() * 16);
      for (const reports::TReportColumnVisualInfo& l : looks)
        if (l.FieldName == field->FieldName()) width = std::max(width, l.Width);
      ReasonsDBGrid->setColumnWidth(c, width);
    }
  };
  apply();
  connect(FSorted, &QAbstractItemModel::modelReset, this, apply);
  // Applies the first sort, by DateStart then TimeStart.
  FSorted->Resort();
}

bool TFormLegitimateReasons::Connected() const {
  // No command or no client counts as not connected.
  const client::TQClient* client = QDBCommand ? QDBCommand->QClient() : nullptr;
  return client && client->Connected();
}

void TFormLegitimateReasons::UpdateActions() {
  // Add needs a connection and an open table; edit also needs a row; delete also needs an
  // unrestricted operator.
  const bool ready = Connected() && ReasonsTable->Active();
  const bool rows = ready && ReasonsTable->RecordCount() > 0;
  ActionAddReason->setEnabled(ready);
  ActionEditReason->setEnabled(rows);
  ActionDeleteReason->setEnabled(rows && !FSecurityInfo.Restricted);
}

template <class F>
void TFormLegitimateReasons::Guarded(F&& action) {
  try {
    action();
  } catch (...) {
    ShowExceptionBox(model::CurrentExceptionText());
  }
  UpdateActions();
}

// The employee's ID is formatted into the statement text. The caller owns the query and runs it.
std::unique_ptr<client::TQTable> TFormLegitimateReasons::ReasonsQuery() const {
  auto query = std::make_unique<client::TQTable>();
  query->SetQDBCommand(QDBCommand);
  query->SetSQL(platform::Format(res::kReasonsOfEmployeeSQL, {FEmployeeID}));
  return query;
}

// Copies every source row into the table, matching fields by name; a table field the source lacks
// is not set. Controls stay disabled during the copy.
void TFormLegitimateReasons::LoadReasons(platform::TDataSet& source) {
  client::TQMemTable& t = *ReasonsTable;
  t.DisableControls();
  try {
    // Close and Open start the table afresh before copying.
    t.Close();
    t.Open();
    for (source.First(); !source.Eof(); source.Next()) {
      t.Append();
      for (int i = 0; i < t.FieldCount(); ++i) {
        platform::TField& field = t.Fields(i);
        if (const platform::TField* from = source.FindField(field.FieldName()))
          field.SetValue(from->Value());
      }
      t.Post();
    }
  } catch (...) {
    // On failure the pending append is cancelled and controls come back before the exception goes
    // on; rows already posted stay.
    t.Cancel();
    t.EnableControls();
    throw;
  }
  t.EnableControls();
  FSorted->Resort();
  // -1 selects the first shown row; callers that know a better row select it afterwards.
  SelectTableRow(-1);
  UpdateActions();
}

// Remembers the current row's ID, reads the rows again, and selects that ID if it is still there;
// otherwise LoadReasons has left the first row selected.
void TFormLegitimateReasons::ReloadReasons() {
  Guarded([this] {
    int32_t id = -1;
    if (const int32_t row = CurrentTableRow(); row >= 0) {
      ReasonsTable->GotoBookmark(row);
      id = ReasonsTable->FieldByName(kId).AsInteger();
    }
    ReadRows();
    if (const int32_t row = TableRowOfId(id); row >= 0) SelectTableRow(row);
  });
}

// Used after a write the server already made: a failing read returns false rather than being
// reported as a failed write. Only std::exception is caught.
bool TFormLegitimateReasons::ReadRowsAgain() {
  try {
    ReadRows();
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void TFormLegitimateReasons::ReadRows() {
  const std::unique_ptr<client::TQTable> query = ReasonsQuery();
  query->ExecSQL();
  LoadReasons(*query);
}

// Walks the table and leaves its cursor moved; returns the first matching row's bookmark, or -1
// when no row has that ID.
int32_t TFormLegitimateReasons::TableRowOfId(int32_t id) {
  client::TQMemTable& t = *ReasonsTable;
  for (t.First(); !t.Eof(); t.Next())
    if (t.FieldByName(kId).AsInteger() == id) return *t.GetBookmark();
  return -1;
}

// The grid's index is a sorted row; it maps through the sort layer to a model row, then through
// the model to a table row.
int32_t TFormLegitimateReasons::CurrentTableRow() const {
  const QModelIndex current = ReasonsDBGrid->currentIndex();
  if (!current.isValid()) return -1;
  const QModelIndex source = FSorted->mapToSource(current);
  return source.isValid() ? FModel->TableRow(source.row()) : -1;
}

void TFormLegitimateReasons::SelectTableRow(int32_t row) {
  // A row of the table is the same row of the model: the table is never filtered.
  QModelIndex index = row >= 0 && row < FModel->rowCount()
                          ? FSorted->mapFromSource(FModel->index(row, 0))
                          : QModelIndex();
  // An out-of-range row, such as -1, falls back to the first shown row; an empty view selects
  // nothing.
  if (!index.isValid()) {
    if (FSorted->rowCount() == 0) return;
    index = FSorted->index(0, 0);
  }
  // The first shown column, so that the row is drawn as current.
  for (int c = 0; c < FSorted->columnCount(); ++c) {
    if (!ReasonsDBGrid->isColumnHidden(c)) {
      index = FSorted->index(index.row(), c);
      break;
    }
  }
  ReasonsDBGrid->setCurrentIndex(index);
  ReasonsDBGrid->scrollTo(index);
}

// The dates, times, texts and operator name go in as parameters; the two flags were already
// formatted into the statement by the caller.
void TFormLegitimateReasons::SetReasonParams(client::TQTable& query,
                                             const TDialogReason& dialog) const {
  model::SetParamsDateTime(query);
  platform::TParams& params = query.Params();
  params.ParamByName(std::string(res::kParamFromDate)).SetAsDate(dialog.DateStart());
  params.ParamByName(std::string(res::kParamToDate)).SetAsDate(dialog.DateEnd());
  params.ParamByName(std::string(res::kParamFromTime)).SetAsTime(dialog.TimeStart());
  params.ParamByName(std::string(res::kParamToTime)).SetAsTime(dialog.TimeEnd());
  params.ParamByName(std::string(res::kParamReason)).SetAsString(dialog.ReasonText());
  params.ParamByName(std::string(res::kParamComments)).SetAsString(dialog.RemarkText());
  params.ParamByName(std::string(res::kParamOperator)).SetAsString(FSecurityInfo.FIO);
}

// Mirrors the dialog into the table's current row, which the caller must have put into edit state.
void TFormLegitimateReasons::WriteRow(const TDialogReason& dialog) {
  client::TQMemTable& t = *ReasonsTable;
  t.FieldByName(kDateStart).SetAsDateTime(dialog.DateStart());
  t.FieldByName(kDateEnd).SetAsDateTime(dialog.DateEnd());
  t.FieldByName(kTimeStart).SetAsDateTime(dialog.TimeStart());
  t.FieldByName(kTimeEnd).SetAsDateTime(dialog.TimeEnd());
  t.FieldByName(kReason).SetAsString(dialog.ReasonText());
  t.FieldByName(kComments).SetAsString(dialog.RemarkText());
  t.FieldByName(kGoodTime).SetAsBoolean(dialog.CalcAsWorkTime->isChecked());
  t.FieldByName(kButNotCalc).SetAsInteger(dialog.ButNotCalculate->isChecked() ? 1 : 0);
  t.FieldByName(kOperator).SetAsString(FSecurityInfo.FIO);
}

void TFormLegitimateReasons::ActionAddReasonExecute() {
  // New reasons use the interface font. A restricted operator cannot set either flag, so both are
  // cleared and disabled and the reason is stored with both off.
  const std::unique_ptr<TDialogReason> dialog = TDialogReason::Create(this);
  if (FSecurityInfo.Restricted) {
    for (QCheckBox* box : {dialog->CalcAsWorkTime, dialog->ButNotCalculate}) {
      box->setChecked(false);
      box->setEnabled(false);
    }
  }
  // Cancel sends nothing to the server.
  if (dialog->exec() != QDialog::Accepted) return;

  client::TQTable query;
  query.SetQDBCommand(QDBCommand);
  query.SetSQL(platform::Format(res::kInsertReasonSQL,
                                {FEmployeeID, GoodTimeText(dialog->CalcAsWorkTime->isChecked()),
                                 dialog->ButNotCalculate->isChecked() ? 1 : 0}));
  SetReasonParams(query, *dialog);
  query.ExecSQL();

  // The window shows the employee's rows as the server now stores them. The new row is the one
  // whose ID was not there before (the latest when another client added rows meanwhile).
  std::set<int32_t> before;
  client::TQMemTable& t = *ReasonsTable;
  for (t.First(); !t.Eof(); t.Next()) before.insert(t.FieldByName(kId).AsInteger());
  // The reason is stored; without its rows the window shows it once they are read again.
  if (!ReadRowsAgain()) return;
  int32_t newRow = -1, newId = -1;
  for (t.First(); !t.Eof(); t.Next()) {
    const int32_t id = t.FieldByName(kId).AsInteger();
    // Example: IDs {3, 5} before and {3, 5, 8, 9} after: 9 is the largest new ID and becomes the
    // current row.
    if (!before.count(id) && id > newId) {
      newId = id;
      newRow = *t.GetBookmark();
    }
  }
  // With no new row found, LoadReasons' first-row selection stays.
  if (newRow >= 0) SelectTableRow(newRow);
}

void TFormLegitimateReasons::ActionEditReasonExecute() {
  // The reason's ID is read before the dialog opens; the update statement and the later search use
  // it.
  const int32_t row = CurrentTableRow();
  if (row < 0) return;
  client::TQMemTable& t = *ReasonsTable;
  t.GotoBookmark(row);
  const int32_t id = t.FieldByName(kId).AsInteger();

  // The design font: the interface font is not applied here.
  TDialogReason dialog(this);
  // Restricted: only the legitimacy box is locked, at its stored value; the other box stays
  // editable.
  if (FSecurityInfo.Restricted) dialog.CalcAsWorkTime->setEnabled(false);
  dialog.Load(t.FieldByName(kDateStart).AsDateTime(), t.FieldByName(kDateEnd).AsDateTime(),
              t.FieldByName(kTimeStart).AsDateTime(), t.FieldByName(kTimeEnd).AsDateTime(),
              t.FieldByName(kReason).AsString(), t.FieldByName(kComments).AsString(),
              t.FieldByName(kGoodTime).AsBoolean(), t.FieldByName(kButNotCalc).AsInteger() != 0);
  if (dialog.exec() != QDialog::Accepted) return;

  client::TQTable query;
  query.SetQDBCommand(QDBCommand);
  // The statement is given in two parts: the update text with both flags, then the condition on
  // the ID.
  query.SetSQL(std::vector<std::string>{
      platform::Format(res::kUpdateReasonSQL, {GoodTimeText(dialog.CalcAsWorkTime->isChecked()),
                                               dialog.ButNotCalculate->isChecked() ? 1 : 0}),
      platform::Format(res::kUpdateReasonWhereSQL, {id})});
  SetReasonParams(query, dialog);
  // Raises when the statement never ran or its answer never came: the row stays as it was.
  query.ExecSQL();

  // The window shows the rows as the server now holds them: another operator may have changed
  // some meanwhile (the last writer wins) or deleted this one, which the UPDATE then missed.
  if (!ReadRowsAgain()) {
    // The change is stored: the window shows it as written until its rows are read again.
    t.GotoBookmark(row);
    t.Edit();
    WriteRow(dialog);
    t.Post();
    // The sort layer is not dynamic, and a changed date or time may have moved the row.
    FSorted->Resort();
    SelectTableRow(row);
    return;
  }
  // The row is found by ID in the fresh rows; if it is missing, another operator deleted it and
  // the user is warned.
  const int32_t edited = TableRowOfId(id);
  if (edited >= 0) {
    SelectTableRow(edited);
    return;
  }
  MessageBox(this, {std::string(res::kReasonGoneOnEdit), std::string(res::kCaptionWarning),
                    TBoxIcon::Warning});
}

void TFormLegitimateReasons::ActionDeleteReasonExecute() {
  const int32_t row = CurrentTableRow();
  if (row < 0) return;
  if (MessageBox(this,
                 {std::string(res::kDeleteReasonQuestion), std::string(res::kDeleteReasonCaption),
                  TBoxIcon::Question, TBoxButtons::YesNo}) != TBoxResult::Yes)
    return;
  // The row is found by ID before the question's answer is acted on.
  client::TQMemTable& t = *ReasonsTable;
  t.GotoBookmark(row);
  const int32_t id = t.FieldByName(kId).AsInteger();
  // A row another operator deleted meanwhile is not there to delete: the user hears of it.
  client::TQTable check;
  check.SetQDBCommand(QDBCommand);
  check.SetSQL(platform::Format(res::kReasonExistsSQL, {id}));
  check.ExecSQL();
  // An empty result means no row with that ID is left on the server, so no delete is sent.
  const bool gone = check.IsEmpty();
  if (!gone) {
    client::TQTable query;
    query.SetQDBCommand(QDBCommand);
    query.SetSQL(platform::Format(res::kDeleteReasonSQL, {id}));
    query.ExecSQL();
  }

  // The window shows the rows as the server now holds them; the row below takes the deleted
  // one's place as the current row.
  const int position = ReasonsDBGrid->currentIndex().row();
  if (!ReadRowsAgain()) {
    // The row is gone from the server: it goes from the window until its rows are read again.
    t.GotoBookmark(row);
    t.Delete();
  }
  // The warning comes after the window shows the server's rows, so the missing row is already gone
  // from view.
  if (gone)
    MessageBox(this, {std::string(res::kReasonGoneOnDelete), std::string(res::kCaptionWarning),
                      TBoxIcon::Warning});
  if (FSorted->rowCount() > 0) {
    const QModelIndex next = FSorted->index(std::min(position, FSorted->rowCount() - 1), 0);
    SelectTableRow(FModel->TableRow(FSorted->mapToSource(next).row()));
  }
}

void TFormLegitimateReasons::ReasonsDBGridDblClick() {
  // Refreshes the rules first, so a double click on an empty grid or with no connection does
  // nothing; the triggered action still runs through Guarded.
  UpdateActions();
  if (ActionEditReason->isEnabled()) ActionEditReason->trigger();
}

}  // namespace app
