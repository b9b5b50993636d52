// The parameter panel's layout, its collapsing and its grip, and the rules of its report page:
// digits only in the thresholds, within the up-downs' range; no future dates unless allowed.
#include "app/paramspanel/ParamsPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <utility>

#include "app/common/Images.h"
#include "app/common/MessageBox.h"
#include "app/common/QtDateTime.h"
#include "app/common/UpDown.h"
#include "app/paramspanel/HLImage.h"
#include "model/uparams.h"
#include "platform/DateTime.h"
#include "platform/SettingsStore.h"
#include "platform/TextFormat.h"
#include "qttext/QtText.h"
#include "reports/DayAlgorithm.h"
#include "reports/LaunchSettings.h"
#include "resources/AppStrings.h"

namespace app {

using qttext::ToQt;

namespace {

constexpr int kSubPanelMargin = 15;  // LeftPanel width minus the grip and the bevels

// A threshold left above its up-down's range goes back to the up-down's last valid position; a
// number within range, and a text that is no number, stay.
void PullBackThreshold(QLineEdit* edit, const TUpDown* upDown) {
  const int position = upDown->Position();
  const TThreshold t = ReadThreshold(edit->text());
  // With the up-down at 120: "500" and "99999999999" become "120", while "45", "-5" and "abc" stay
  // as typed, because only values above the position are pulled back.
  if (t.Kind == TThreshold::TooLarge || (t.Kind == TThreshold::Number && t.Value > position))
    edit->setText(QString::number(position));
}

QFrame* Bevel(QWidget* page) {
  auto* line = new QFrame(page);
  line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  return line;
}

}  // namespace

// Parses the trimmed text as a whole 32-bit integer. Any other text leaves t with its default Kind
// and only the original text.
TThreshold ReadThreshold(const QString& text) {
  TThreshold t;
  t.Text = qttext::FromQt(text);
  const std::string s = text.trimmed().toStdString();
  const char* first = s.data();
  const char* last = s.data() + s.size();
  // from_chars accepts a leading minus but no plus, so one plus is skipped here; "+" alone or ""
  // then ends empty, and "++5" fails to parse.
  if (first != last && *first == '+') ++first;
  if (first == last) return t;
  int32_t value = 0;
  const auto [ptr, ec] = std::from_chars(first, last, value);
  // Trailing characters make it no number: for "12a" from_chars stops at 'a'.
  if (ptr != last) return t;
  if (ec == std::errc()) {
    t.Kind = TThreshold::Number;
    t.Value = value;
  } else if (ec == std::errc::result_out_of_range && *first != '-') {
    t.Kind = TThreshold::TooLarge;
  }
  return t;
}

// ---------------------------------------------------------------------------------------------
// Layout

TParamsPanel::TParamsPanel(const model::TProgramParamsUrv& params, QWidget* frame)
    : programParams_(params), frame_(frame) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* panelLayout = new QHBoxLayout(this);
  panelLayout->setContentsMargins(1, 1, 1, 1);
  panelLayout->setSpacing(0);

  leftSubPanel_ = new QWidget(this);
  auto* subLayout = new QVBoxLayout(leftSubPanel_);
  subLayout->setContentsMargins(2, 2, 2, 2);
  // Both pages are made without a parent; addTab reparents them into the tab widget.
  params_ = new QTabWidget(leftSubPanel_);
  queryParams_ = new QWidget;
  peoples_ = new QWidget;
  params_->addTab(queryParams_, ToQt(res::kPageQueryParams));
  params_->addTab(peoples_, ToQt(res::kPagePeoples));
  BuildQueryPage();
  BuildPeoplePage();
  subLayout->addWidget(params_, 1);
  runButton_ = new QPushButton(ToQt(res::kRunButton), leftSubPanel_);
  subLayout->addWidget(runButton_);
  subLayout->addSpacing(6);

  // Creates rightSubPanel_, which the next lines add to the layout. NameControls comes after every
  // Build call because it dereferences each control pointer.
  BuildGrip();
  panelLayout->addWidget(leftSubPanel_, 1);
  panelLayout->addWidget(rightSubPanel_);
  ConnectPeoplePage();
  NameControls();

  // Until a connection: collapsed, on the first page, the report kinds listed, the grip off.
  SetLeftPanelWidth(kCollapsedPanelWidth);
  params_->setVisible(false);
  runButton_->setVisible(false);
  FillReportTypes();
  params_->setCurrentIndex(0);
  SetGripEnabled(false);
}

void TParamsPanel::NameControls() {
  const std::pair<QObject*, const char*> controls[] = {
      {leftSubPanel_, "LeftSubPanel"},
      {rightSubPanel_, "RightSubPanel"},
      {hideShowPanelImage_, "HideShowPanelImage"},
      {params_, "Params"},
      {queryParams_, "QueryParams"},
      {peoples_, "Peoples"},
      {reportType_, "ReportType"},
      {dateFrom_, "DateFrom"},
      {dateOn_, "DateOn"},
      {overTime_, "OverTime"},
      {overTimeUpDown_, "OverTimeUpDown"},
      {tardiness_, "Tardiness"},
      {tardinessUpDown_, "TardinessUpDown"},
      {smokeTime_, "SmokeTime"},
      {smokeTimeUpDown_, "SmokeTimeUpDown"},
      {smokeTimeLabel_, "SmokeTimeLabel"},
      {smokeTimeMinuteLabel_, "SmokeTimeMinuteLabel"},
      {deptsList_, "DeptsList"},
      {peoplesCount_, "PeoplesCount"},
      {peoplesList_, "PeoplesList"},
      {selectAllButton_, "SelectAllButton"},
      {deSelectAllButton_, "DeSelectAllButton"},
      {invertButton_, "InvertButton"},
      {findPanel_, "FindPanel"},
      {findName_, "FindName"},
      {runButton_, "RunButton"},
  };
  // Every pointer in the table must be set by now: a null one would be dereferenced here.
  for (const auto& [control, name] : controls) control->setObjectName(QLatin1String(name));
}

// Page "Отчет": report kind, period, thresholds.
void TParamsPanel::BuildQueryPage() {
  auto* query = new QVBoxLayout(queryParams_);
  query->setContentsMargins(3, 6, 3, 3);
  auto* typeLabel = new QLabel(ToQt(res::kTypeLabel), queryParams_);
  reportType_ = new QComboBox(queryParams_);
  reportType_->setMaxVisibleItems(8);
  reportType_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  typeLabel->setBuddy(reportType_);
  query->addWidget(typeLabel);
  query->addWidget(reportType_);
  query->addWidget(Bevel(queryParams_));

  // The pickers show Russian month names whatever the system locale.
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  const auto picker = [&](const res::Text& caption) {
    auto* label = new QLabel(ToQt(caption), queryParams_);
    // Each picker starts at today; ReadValues later replaces that with the stored dates.
    auto* edit = new QDateEdit(Today(), queryParams_);
    edit->setLocale(russian);
    edit->setDisplayFormat(QStringLiteral("d MMMM yyyy 'г.'"));  // the Russian long date
    edit->setCalendarPopup(true);
    label->setBuddy(edit);
    auto* row = new QHBoxLayout;
    // Both labels get the same fixed width, so the two date fields line up.
    label->setFixedWidth(24);
    row->addWidget(label);
    row->addWidget(edit, 1);
    query->addLayout(row);
    // The filter lets eventFilter run DateOnExit when the focus leaves the picker.
    edit->installEventFilter(this);
    return edit;
  };
  dateFrom_ = picker(res::kFromLabel);
  dateOn_ = picker(res::kToLabel);
  query->addWidget(Bevel(queryParams_));
  BuildThresholds(query);
  query->addStretch(1);
}

void TParamsPanel::BuildThresholds(QVBoxLayout* page) {
  auto* thresholds = new QGridLayout;
  thresholds->setHorizontalSpacing(3);
  int row = 0;
  const auto threshold = [&](const res::Text& caption, QLineEdit*& edit, TUpDown*& upDown,
                             QLabel** captionOut, QLabel** unitOut) {
    auto* label = new QLabel(ToQt(caption), queryParams_);
    edit = new QLineEdit(QStringLiteral("0"), queryParams_);
    edit->setFixedWidth(40);
    // The filter screens key presses through ThresholdKeyPress and runs ThresholdExit on leaving.
    edit->installEventFilter(this);
    // PullBackThreshold and ThresholdExit read the up-down's Position, Min and Max to judge the
    // edit's text.
    upDown = new TUpDown(edit, 0, reports::kPanelMinutesMax, queryParams_);
    auto* unit = new QLabel(ToQt(res::kMinuteLabel), queryParams_);
    label->setBuddy(edit);
    thresholds->addWidget(label, row, 0);
    thresholds->addWidget(edit, row, 1);
    thresholds->addWidget(upDown, row, 2);
    thresholds->addWidget(unit, row, 3);
    // Each call takes the next grid row: overtime row 0, tardiness 1, smoke time 2.
    ++row;
    // Only the smoke-time row hands out its caption and unit, which ShowSmokeTimeControls hides
    // together with the edit and up-down.
    if (captionOut) *captionOut = label;
    if (unitOut) *unitOut = unit;
  };
  threshold(res::kOverTimeLabel, overTime_, overTimeUpDown_, nullptr, nullptr);
  threshold(res::kTardinessLabel, tardiness_, tardinessUpDown_, nullptr, nullptr);
  threshold(res::kSmokeTimeLabel, smokeTime_, smokeTimeUpDown_, &smokeTimeLabel_,
            &smokeTimeMinuteLabel_);
  // The unit column takes all spare width, so the caption, edit and up-down keep their natural
  // widths.
  thresholds->setColumnStretch(3, 1);
  page->addLayout(thresholds);
}

void TParamsPanel::BuildGrip() {
  rightSubPanel_ = new QFrame(this);
  rightSubPanel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
  rightSubPanel_->setFixedWidth(13);
  // The filter passes the grip's mouse presses, moves and releases to GripMouseEvent for clicking
  // and dragging.
  rightSubPanel_->installEventFilter(this);
  auto* gripLayout = new QVBoxLayout(rightSubPanel_);
  gripLayout->setContentsMargins(0, 0, 0, 0);
  hideShowPanelImage_ = new THLImage(rightSubPanel_);
  gripLayout->addWidget(hideShowPanelImage_);

  connect(hideShowPanelImage_, &THLImage::MouseEnter, this, [this] {
    // A disabled grip keeps its picture and cursor on hover.
    if (!hideShowPanelImage_->isEnabled()) return;
    SetGripPicture(true);
    // The cursor shows what a click would do: the show cursor while collapsed, the hide cursor
    // while open.
    hideShowPanelImage_->setCursor(CustomCursor(IsPanelCollapsed() ? kShowCursor : kHideCursor));
  });
  connect(hideShowPanelImage_, &THLImage::MouseLeave, this, [this] {
    if (!hideShowPanelImage_->isEnabled()) return;
    hideShowPanelImage_->unsetCursor();
    SetGripPicture(false);
  });
}

void TParamsPanel::FitExpandedPanelWidth() {
  // The panel's 215 pixels were laid out for a small 8-point font; a larger interface font widens
  // it, so that its labels stand clear of their fields and every report kind reads whole.
  reportType_->setMinimumWidth(reportType_->sizeHint().width());
  const QMargins margins = layout()->contentsMargins();
  const QMargins subMargins = leftSubPanel_->layout()->contentsMargins();
  const int sub =
      std::max(params_->minimumSizeHint().width(), runButton_->minimumSizeHint().width()) +
      subMargins.left() + subMargins.right();
  // With the tab widget's hint at 200, the button's at 80, sub margins 2 + 2, the 13-pixel grip,
  // margins 1 + 1 and a frame of 1: 204 + 13 + 2 + 2 = 221.
  const int needed =
      sub + rightSubPanel_->width() + margins.left() + margins.right() + 2 * frameWidth();
  // The width only ever grows here. With the numbers above, 221 is over 215, so ExpandedPanelWidth
  // becomes 221 and ExpandedSubPanelWidth 206.
  if (needed <= ExpandedPanelWidth) return;
  // Read before the widths change. Only an open panel is resized at once; a collapsed one takes
  // the new width at its next ExpandPanel.
  const bool expanded = !IsPanelCollapsed();
  ExpandedPanelWidth = needed;
  ExpandedSubPanelWidth = ExpandedPanelWidth - kSubPanelMargin;
  if (expanded) SetLeftPanelWidth(ExpandedPanelWidth);
}

// ---------------------------------------------------------------------------------------------
// Collapsing and the grip

int TParamsPanel::LeftPanelWidth() const { return maximumWidth(); }

void TParamsPanel::SetLeftPanelWidth(int width) {
  // A fixed width sets both minimum and maximum, which is why LeftPanelWidth can read it back from
  // maximumWidth.
  setFixedWidth(width);
  // At the collapsed width only the grip remains; the tabs and the run button are hidden with
  // their sub panel.
  leftSubPanel_->setVisible(width > kCollapsedPanelWidth);
}

void TParamsPanel::SetGripPicture(bool selected) {
  const bool collapsed = IsPanelCollapsed();
  // The picture depends on the state and on whether the pointer is over it: collapsed gives SHOW
  // or SHOW_SELECTED, open gives HIDE or HIDE_SELECTED.
  const char* name =
      collapsed ? (selected ? "SHOW_SELECTED" : "SHOW") : (selected ? "HIDE_SELECTED" : "HIDE");
  hideShowPanelImage_->setPixmap(ResourceBitmap(name));
}

void TParamsPanel::SetGripEnabled(bool enabled) {
  // A disabled frame gets no mouse events from Qt, so neither a click nor a drag reaches
  // GripMouseEvent.
  rightSubPanel_->setEnabled(enabled);
  hideShowPanelImage_->setEnabled(enabled);
  SetGripPicture(false);
}

void TParamsPanel::DisableGripImage() {
  // Only the picture is disabled and fixed to SHOW; the frame's enabled state is left as it is.
  hideShowPanelImage_->setEnabled(false);
  hideShowPanelImage_->setPixmap(ResourceBitmap("SHOW"));
}

void TParamsPanel::ShowControls(bool show) {
  params_->setVisible(show);
  reportType_->setVisible(show);
  runButton_->setVisible(show);
}

void TParamsPanel::ExpandPanel() {
  SetLeftPanelWidth(ExpandedPanelWidth);
  ShowControls(true);
  SetGripPicture(false);
  // PanelShown is emitted only after the width and controls have changed; CollapsePanel does the
  // same in reverse order.
  emit PanelShown(true);
}

void TParamsPanel::CollapsePanel() {
  ShowControls(false);
  SetLeftPanelWidth(kCollapsedPanelWidth);
  SetGripPicture(false);
  emit PanelShown(false);
}

void TParamsPanel::HideShowBarExecute() {
  if (IsPanelCollapsed())
    ExpandPanel();
  else
    CollapsePanel();
}

void TParamsPanel::FocusActivePage() {
  if (QWidget* page = params_->currentWidget()) {
    page->setFocus(Qt::OtherFocusReason);
    // After the page, the first widget in the focus chain takes focus if it lies inside the page;
    // an empty page keeps the focus itself.
    if (QWidget* first = page->nextInFocusChain(); first && page->isAncestorOf(first))
      first->setFocus(Qt::TabFocusReason);
  }
}

// Returns true for every press, move and release, whatever the button, so these never reach the
// grip itself; other events return false.
bool TParamsPanel::GripMouseEvent(QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonRelease)
    return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  // Global coordinates are used because the grip moves with the panel's right edge while it is
  // dragged, and local positions would shift under the pointer.
  const QPoint global = mouse->globalPosition().toPoint();
  if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
    GripMouseDown(global);
  else if (type == QEvent::MouseMove)
    GripMouseMove(global);
  else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
    GripMouseUp();
  return true;
}

void TParamsPanel::GripMouseDown(const QPoint& globalPos) {
  gripAnchorX_ = globalPos.x();
  gripPressed_ = true;
  gripDragged_ = false;
  // Grabbing the mouse keeps moves and the release coming to the grip even after the pointer
  // leaves it.
  rightSubPanel_->grabMouse();
}

void TParamsPanel::GripMouseMove(const QPoint& globalPos) {
  if (!gripPressed_) return;
  const int dx = globalPos.x() - gripAnchorX_;
  // A press that moves no more than kGripDragThreshold pixels stays a click and toggles the panel
  // at release.
  if (!gripDragged_ && std::abs(dx) > kGripDragThreshold) {
    gripDragged_ = true;
    QApplication::setOverrideCursor(Qt::SplitHCursor);
  }
  if (!gripDragged_) return;
  // A drag opens the controls even when it starts from the collapsed state.
  ShowControls(true);
  emit PanelShown(true);
  // The panel stays wider than the collapsed grip and no wider than half the window.
  const int from = LeftPanelWidth();
  // The lower bound is one pixel over the collapsed width. The max keeps the upper bound no lower
  // than that for a narrow window, since std::clamp needs lo not above hi. Example: from 100 with
  // dx 300 in a 500-pixel window gives 250.
  const int to = std::clamp(from + dx, kCollapsedPanelWidth + 1,
                            std::max(kCollapsedPanelWidth + 1, frame_->width() / 2));
  SetLeftPanelWidth(to);
  hideShowPanelImage_->setPixmap(ResourceBitmap("HIDE"));
  // The grip follows the pointer only as far as the panel could go.
  gripAnchorX_ += to - from;
}

void TParamsPanel::GripMouseUp() {
  if (!gripPressed_) return;
  if (gripDragged_) {
    // The width a drag ends at becomes the width that later expansions restore.
    ExpandedPanelWidth = LeftPanelWidth();
    ExpandedSubPanelWidth = ExpandedPanelWidth - kSubPanelMargin;
    SetGripPicture(false);
  } else {
    // A click without a drag toggles the panel.
    HideShowBarExecute();
  }
  // Restores the override cursor only when GripMouseMove set it, keeping the set and restore calls
  // paired.
  if (gripDragged_) QApplication::restoreOverrideCursor();
  gripPressed_ = false;
  gripDragged_ = false;
  rightSubPanel_->releaseMouse();
}

// ---------------------------------------------------------------------------------------------
// The report page

void TParamsPanel::FillReportTypes() {
  reportType_->clear();
  // Each item stores its report kind as data; SelectedReportKind reads it back instead of the row.
  for (const auto& type : res::kReportTypes)
    reportType_->addItem(ReportKindIcon(type.Kind), ToQt(type.Caption), type.Kind);
  reportType_->setCurrentIndex(0);
}

int TParamsPanel::SelectedReportKind() const {
  // An empty combo (index -1) gives -1 instead of reading empty data.
  return reportType_->currentIndex() < 0 ? -1 : reportType_->currentData().toInt();
}

void TParamsPanel::ShowSmokeTimeControls(int32_t softAbsencesMethod) {
  // The smoke-time row is shown only for the smoke-break method and hidden for every other value.
  const bool show = softAbsencesMethod == reports::saSmokeBreak;
  for (QWidget* w : std::initializer_list<QWidget*>{smokeTime_, smokeTimeLabel_, smokeTimeUpDown_,
                                                    smokeTimeMinuteLabel_})
    w->setVisible(show);
}

QDate TParamsPanel::Today() { return ToQDate(platform::Today()); }

TReportChoice TParamsPanel::ReportChoice() const {
  TReportChoice choice;
  choice.Kind = SelectedReportKind();
  choice.DateFrom = FromQDate(dateFrom_->date());
  choice.DateOn = FromQDate(dateOn_->date());
  // Row 0 of the department list means no department was chosen.
  choice.DepartmentChosen = deptsList_->currentIndex() > 0;
  if (choice.DepartmentChosen) {
    choice.DepartmentName = qttext::FromQt(deptsList_->currentText());
    // The name comes from the list text even when SelectedDivision finds no division; DepartmentId
    // then keeps its default.
    if (const model::TDivisionInfo* division = SelectedDivision())
      choice.DepartmentId = division->ID;
  }
  choice.People = PeopleSelection();
  choice.OverTime = ReadThreshold(overTime_->text());
  choice.Tardiness = ReadThreshold(tardiness_->text());
  // Smoke time comes from the up-down's position, while the other two thresholds are parsed from
  // their texts.
  choice.SmokeTime = smokeTimeUpDown_->Position();
  return choice;
}

void TParamsPanel::ReadValues(const model::TReadRegEditParam& reader) {
  // Up-down positions are stored as their 16-bit value widened to 32 bits.
  const auto position = [&](std::string_view name) {
    // Only the low 16 bits are kept, as a signed value: a stored 65535 (0xFFFF) reads back as -1.
    return static_cast<int16_t>(reader.ReadInteger(name, 0) & 0xFFFF);
  };
  overTimeUpDown_->SetPosition(position(model::kOverTimeValue));
  tardinessUpDown_->SetPosition(position(model::kTardinessValue));
  smokeTimeUpDown_->SetPosition(position(model::kSmokeTimeValue));
  // A missing date falls back to today.
  dateFrom_->setDate(ToQDate(reader.ReadDateTime(model::kDateFromValue, platform::Today())));
  dateOn_->setDate(ToQDate(reader.ReadDateTime(model::kDateOnValue, platform::Today())));
}

void TParamsPanel::WriteValues(platform::SettingsStore& store) const {
  // The positions are narrowed to 16 bits, matching how ReadValues reads them back.
  store.WriteNumber(model::kOverTimeValue, static_cast<int16_t>(overTimeUpDown_->Position()));
  store.WriteNumber(model::kTardinessValue, static_cast<int16_t>(tardinessUpDown_->Position()));
  store.WriteNumber(model::kSmokeTimeValue, static_cast<int16_t>(smokeTimeUpDown_->Position()));
  store.WriteDateTime(model::kDateFromValue, FromQDate(dateFrom_->date()));
  store.WriteDateTime(model::kDateOnValue, FromQDate(dateOn_->date()));
  // The report type is stored as the combo's row, not as the report kind.
  store.WriteNumber(model::kReportTypeValue, reportType_->currentIndex());
}

void TParamsPanel::PullBackThresholds() {
  PullBackThreshold(overTime_, overTimeUpDown_);
  PullBackThreshold(tardiness_, tardinessUpDown_);
}

void TParamsPanel::PullBackFutureDates() {
  // When future reports are allowed, the dates stay as they are.
  if (programParams_.GetFutureReport()) return;
  const QDate today = Today();
  for (QDateEdit* picker : {dateFrom_, dateOn_})
    if (picker->date() > today) picker->setDate(today);
}

// Threshold edits take digits only; deleting works with the Delete key and by overtyping.
bool TParamsPanel::ThresholdKeyPress(QKeyEvent* event) {
  // Ctrl and Alt combinations pass through, so shortcuts such as Ctrl+V reach the edit; pasted
  // text is judged at exit by ThresholdExit.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  // Delete deletes; Tab and Shift+Tab move between the fields, as in any dialog.
  if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Tab ||
      event->key() == Qt::Key_Backtab)
    return false;
  const QString text = event->text();
  if (text.isEmpty()) return false;  // navigation keys
  // A single digit passes through to the edit.
  if (text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9'))
    return false;
  return true;  // every other character, backspace included, is dropped
}

void TParamsPanel::ThresholdExit(QLineEdit* edit, TUpDown* upDown) {
  // An empty field is filled with the up-down's minimum without a message.
  if (edit->text().isEmpty()) {
    edit->setText(QString::number(upDown->Min()));
    return;
  }
  const TThreshold t = ReadThreshold(edit->text());
  // A text that is no number, or a number too long for 32 bits, is out of range as well.
  const bool number = t.Kind == TThreshold::Number;
  // A whole number from 0 to the up-down's Max is accepted silently.
  if (number && t.Value >= 0 && t.Value <= upDown->Max()) return;
  // A negative number loses its sign, widened to 64 bits so that the lowest 32-bit value can be
  // negated: "-30" becomes "30". The range message is still shown.
  if (number && t.Value < 0) edit->setText(QString::number(-static_cast<int64_t>(t.Value)));
  ShowErrorBox(this, platform::Format(res::kThresholdRange, {upDown->Max()}));
  // The focus goes back to the edit, so the user corrects the value before moving on.
  edit->setFocus(Qt::OtherFocusReason);
}

void TParamsPanel::DateOnExit(QDateEdit* picker) {
  if (programParams_.GetFutureReport()) return;
  if (picker->date() <= Today()) return;  // a past or present date stays as chosen
  ShowErrorBox(this, std::string(res::kFutureDate));
  // Without future reports, a later date is replaced by today and the picker gets the focus back.
  picker->setDate(Today());
  picker->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------------------------
// Events of the panel's controls

bool TParamsPanel::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // The focus moves on (not to a popup or another window): the exit rules run.
  const bool leaving = type == QEvent::FocusOut && [event] {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // Focus lost to a popup, such as the calendar, or to another window does not count as leaving.
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
  }();

  if (watched == overTime_ || watched == tardiness_ || watched == smokeTime_) {
    auto* edit = static_cast<QLineEdit*>(watched);
    // Returning true drops the key; false lets the edit handle it.
    if (type == QEvent::KeyPress) return ThresholdKeyPress(static_cast<QKeyEvent*>(event));
    if (leaving) {
      // Each edit is paired with its own up-down. The check runs queued, after the focus has
      // settled.
      TUpDown* upDown = edit == overTime_    ? overTimeUpDown_
                        : edit == tardiness_ ? tardinessUpDown_
                                             : smokeTimeUpDown_;
      // After the focus has moved, so that the box and the refocus do not fight it.
      QMetaObject::invokeMethod(
          this, [this, edit, upDown] { ThresholdExit(edit, upDown); }, Qt::QueuedConnection);
    }
  } else if (watched == dateFrom_ || watched == dateOn_) {
    if (leaving) {
      auto* picker = static_cast<QDateEdit*>(watched);
      // The date check is also queued until after the focus change.
      QMetaObject::invokeMethod(
          this, [this, picker] { DateOnExit(picker); }, Qt::QueuedConnection);
    }
  } else if (watched == peoplesList_) {
    if (type == QEvent::KeyPress) return PeoplesListKeyPress(static_cast<QKeyEvent*>(event));
    if (leaving) HidePeopleSearch();
  } else if (watched == rightSubPanel_) {
    // Grip mouse events are consumed here; any other event on the grip goes to the base filter.
    if (GripMouseEvent(event)) return true;
  } else if (watched == peoplesViewport_ && type == QEvent::Resize) {
    // The people list's columns are refitted whenever its viewport changes size.
    FitPeopleColumns();
  }
  // Every event not consumed above goes on to QFrame's filter.
  return QFrame::eventFilter(watched, event);
}

}  // namespace app
