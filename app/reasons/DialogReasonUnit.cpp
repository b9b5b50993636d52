/*
 * Implements a modal dialog for a reason over a period: start and end dates and times, a reason
 * line, a multi-line remark and two check boxes. Construction builds the widgets and sets every
 * picker to now. Each show that the program requests re-applies the rules tying the time pickers
 * and the second check box to whether the period spans several days. Load fills the controls from
 * stored values, the getters return them in stored form, and OK accepts only after checking dates,
 * times, the reason and characters the server cannot store.
 */
#include "app/reasons/DialogReasonUnit.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextCursor>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "app/common/AppGlobals.h"
#include "app/common/Help.h"
#include "app/common/MessageBox.h"
#include "app/common/QtDateTime.h"
#include "platform/Cp1251.h"
#include "platform/TextFormat.h"
#include "qttext/QtText.h"
#include "qttext/WindowTitle.h"
#include "resources/ReasonsStrings.h"

namespace app {

using qttext::FromQt;
using qttext::ToQt;

namespace {

// The end of a several-day reason's last day.
const QTime kDayEnd(23, 59, 59);

// The comment as it is stored: lines end in CR LF.
QString StoredRemark(const QString& text) {
  QString s = text;
  // Every LF becomes CR LF, so each line break counts as two characters against the stored length.
  s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return s;
}

// Blanks and control characters at either end do not count.
QString TrimBlanks(const QString& text) {
  qsizetype first = 0, last = text.size();
  while (first < last && text.at(first).unicode() <= ' ') ++first;
  while (last > first && text.at(last - 1).unicode() <= ' ') --last;
  return text.mid(first, last - first);
}

// The characters of the text that the server cannot store, each once, in the order they come:
// those without a form in its code page 1251 (which it would store as "?"), and NUL (stored,
// but every reader cuts the text there). Named for the box; empty when there are none.
std::string UnstorableChars(const QString& text) {
  std::vector<char32_t> found;
  for (const char32_t c : text.toUcs4())
    if ((c == 0 || platform::UnicodeToCp1251(c) < 0) &&
        std::find(found.begin(), found.end(), c) == found.end())
      found.push_back(c);
  std::string names;
  for (const char32_t c : found) {
    // The code is hexadecimal, upper case and at least four digits; e.g. 0x263A gives 263A and NUL
    // gives 0000.
    const std::string code = FromQt(QString::number(c, 16).toUpper().rightJustified(4, '0'));
    if (!names.empty()) names += res::kUnstorableSeparator;
    // Printable characters are named by themselves and their code, others by the code alone.
    names += QChar::isPrint(c)
                 ? platform::Format(res::kUnstorableChar, {FromQt(QString::fromUcs4(&c, 1)), code})
                 : platform::Format(res::kUnstorableCode, {code});
  }
  return names;
}

// A label for the control; its mnemonic gives the control the focus.
QLabel* BuddyLabel(QWidget* parent, res::Text text, QWidget* buddy) {
  auto* label = new QLabel(ToQt(text), parent);
  label->setBuddy(buddy);
  return label;
}

}  // namespace

TDialogReason::TDialogReason(QWidget* owner) : QDialog(owner) {
  setWindowTitle(ToQt(res::kReasonDialogCaption));
  // Clearing this hint removes the title bar's context help button.
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setModal(true);
  resize(260, 351);
  qttext::FitToTitle(*this);

  Description = new QLabel(ToQt(res::kReasonDialogDescription), this);
  Description->setWordWrap(true);

  QGridLayout* period = BuildPeriod();

  Reason = new QLineEdit(this);
  Reason->setMaxLength(res::kReasonMaxLength);
  Remark = new QPlainTextEdit(this);
  // Without wrapping, each line stays as typed, and the scroll bars reach the rest.
  Remark->setLineWrapMode(QPlainTextEdit::NoWrap);
  Remark->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Remark->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab moves the focus instead of putting a tab character into the remark.
  Remark->setTabChangesFocus(true);
  CalcAsWorkTime = new QCheckBox(ToQt(res::kCalcAsWorkTime), this);
  ButNotCalculate = new QCheckBox(ToQt(res::kButNotCalculate), this);

  OkButton = new QPushButton(ToQt(res::kButtonOk), this);
  // Cancel and Help do not become the default button when focused, so Enter keeps meaning OK.
  OkButton->setDefault(true);
  CancelButton = new QPushButton(ToQt(res::kButtonCancel), this);
  HelpButton = new QPushButton(ToQt(res::kReasonHelpButton), this);
  HelpButton->setAutoDefault(false);
  CancelButton->setAutoDefault(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Description);
  layout->addLayout(period);
  layout->addWidget(BuddyLabel(this, res::kReasonLabel, Reason));
  layout->addWidget(Reason);
  layout->addWidget(BuddyLabel(this, res::kRemarkLabel, Remark));
  layout->addWidget(Remark, 1);
  layout->addWidget(CalcAsWorkTime);
  auto* indented = new QHBoxLayout;
  indented->addSpacing(16);
  indented->addWidget(ButNotCalculate);
  layout->addLayout(indented);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  buttons->addWidget(HelpButton);
  layout->addLayout(buttons);

  connect(FromDate, &QDateEdit::dateChanged, this, &TDialogReason::FromDateChange);
  // Both dates drive the same handler, since whether the period spans several days depends on
  // both.
  connect(ToDate, &QDateEdit::dateChanged, this, &TDialogReason::FromDateChange);
  connect(CalcAsWorkTime, &QCheckBox::toggled, this, &TDialogReason::CalcAsWorkTimeClick);
  connect(Remark, &QPlainTextEdit::textChanged, this, &TDialogReason::RemarkChange);
  connect(OkButton, &QPushButton::clicked, this, &TDialogReason::OkButtonClick);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(HelpButton, &QPushButton::clicked, this, &TDialogReason::HelpButtonClick);
  // FormCreate sets the pickers, so it runs only after BuildPeriod has made them.
  FormCreate();
}

// The dates and times of the reason's period, each with its label.
QGridLayout* TDialogReason::BuildPeriod() {
  const auto datePicker = [this] {
    auto* picker = new QDateEdit(this);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return picker;
  };
  const auto timePicker = [this] {
    auto* picker = new QTimeEdit(this);
    picker->setDisplayFormat(ToQt(res::kReasonTimeFormat));
    return picker;
  };
  FromDate = datePicker();
  ToDate = datePicker();
  FromTime = timePicker();
  ToTIme = timePicker();
  auto* period = new QGridLayout;
  period->addWidget(BuddyLabel(this, res::kReasonFromLabel, FromDate), 0, 0);
  period->addWidget(FromDate, 0, 1);
  period->addWidget(BuddyLabel(this, res::kReasonToLabel, ToDate), 0, 2);
  period->addWidget(ToDate, 0, 3);
  period->addWidget(BuddyLabel(this, res::kReasonFromLabel, FromTime), 1, 0);
  period->addWidget(FromTime, 1, 1);
  period->addWidget(BuddyLabel(this, res::kReasonToLabel, ToTIme), 1, 2);
  period->addWidget(ToTIme, 1, 3);
  period->setColumnStretch(1, 1);
  period->setColumnStretch(3, 1);
  return period;
}

std::unique_ptr<TDialogReason> TDialogReason::Create(QWidget* owner) {
  auto dialog = std::make_unique<TDialogReason>(owner);
  // The interface font is applied after construction; the caller owns the dialog through the
  // pointer.
  SetInterfaceFont(dialog.get());
  return dialog;
}

void TDialogReason::FormCreate() {
  const platform::TDateTime now = platform::Now();
  FromDate->setDate(ToQDate(now));
  ToDate->setDate(ToQDate(now));
  FromTime->setTime(ToQTime(now));
  ToTIme->setTime(ToQTime(now));
}

void TDialogReason::showEvent(QShowEvent* event) {
  // Only shows the program requests, not ones from the window system, re-run FormShow, so values
  // set by Load are brought in line with the rules before the user sees them.
  if (!event->spontaneous()) FormShow();
  QDialog::showEvent(event);
}

void TDialogReason::FormShow() {
  CalcAsWorkTimeClick();
  FromDateChange();
}

bool TDialogReason::SeveralDays() const { return FromDate->date() != ToDate->date(); }

void TDialogReason::FromDateChange() {
  // Over several days the times are fixed to whole days, 00:00:00 to 23:59:59, and cannot be
  // edited; the second check box is offered only while the first is ticked.
  if (SeveralDays()) {
    FromTime->setTime(QTime(0, 0));
    ToTIme->setTime(kDayEnd);
    FromTime->setEnabled(false);
    ToTIme->setEnabled(false);
    ButNotCalculate->setEnabled(CalcAsWorkTime->isChecked());
  } else {
    FromTime->setEnabled(true);
    ToTIme->setEnabled(true);
    // On a single day the second check box is cleared and disabled.
    ButNotCalculate->setChecked(false);
    ButNotCalculate->setEnabled(false);
  }
}

void TDialogReason::CalcAsWorkTimeClick() {
  ButNotCalculate->setEnabled(CalcAsWorkTime->isChecked() && SeveralDays());
  // Unticking the first box also clears the second, so no hidden choice survives it.
  if (!CalcAsWorkTime->isChecked()) ButNotCalculate->setChecked(false);
}

void TDialogReason::RemarkChange() {
  const QString text = Remark->toPlainText();
  if (StoredRemark(text).size() <= res::kRemarkMaxLength) return;
  // Cut to what fits once the line ends are stored as CR LF.
  QString fits = text;
  while (StoredRemark(fits).size() > res::kRemarkMaxLength) fits.chop(1);
  // Blocking signals keeps setPlainText from running this handler again.
  const QSignalBlocker block(Remark);
  Remark->setPlainText(fits);
  Remark->moveCursor(QTextCursor::End);
}

platform::TDateTime TDialogReason::StoredTime(const QTimeEdit* picker) const {
  const QTime t = picker->time();
  // On a single day the seconds are dropped, e.g. 09:15:42 is stored as 09:15; over several days
  // the fixed whole-day times are kept.
  return FromQTime(SeveralDays() ? t : QTime(t.hour(), t.minute()));
}

platform::TDateTime TDialogReason::DateStart() const { return FromQDate(FromDate->date()); }
platform::TDateTime TDialogReason::DateEnd() const { return FromQDate(ToDate->date()); }
platform::TDateTime TDialogReason::TimeStart() const { return StoredTime(FromTime); }
platform::TDateTime TDialogReason::TimeEnd() const { return StoredTime(ToTIme); }
std::string TDialogReason::ReasonText() const { return FromQt(Reason->text()); }
std::string TDialogReason::RemarkText() const {
  // Returned with CR LF line ends, the form whose length RemarkChange limits.
  return FromQt(StoredRemark(Remark->toPlainText()));
}

void TDialogReason::Load(platform::TDateTime dateStart, platform::TDateTime dateEnd,
                         platform::TDateTime timeStart, platform::TDateTime timeEnd,
                         const std::string& reason, const std::string& remark, bool goodTime,
                         bool butNotCalc) {
  // Dates go first: their signal runs FromDateChange, which may overwrite the times and clear the
  // second check box, and the values set afterwards replace what it set; setting the remark runs
  // RemarkChange, which may cut it.
  FromDate->setDate(ToQDate(dateStart));
  ToDate->setDate(ToQDate(dateEnd));
  FromTime->setTime(ToQTime(timeStart));
  ToTIme->setTime(ToQTime(timeEnd));
  Reason->setText(ToQt(reason));
  Remark->setPlainText(ToQt(remark));
  CalcAsWorkTime->setChecked(goodTime);
  ButNotCalculate->setChecked(butNotCalc);
}

void TDialogReason::Refuse(std::string_view text, QWidget* focus) {
  MessageBox(this, {std::string(text), std::string(res::kReasonDialogCaption), TBoxIcon::Error});
  // After the error box the focus goes to the control that needs correcting.
  focus->setFocus();
}

void TDialogReason::OkButtonClick() {
  if (FromDate->date() > ToDate->date()) return Refuse(res::kReasonDatesInverted, FromDate);
  const platform::TDateTime start = TimeStart(), end = TimeEnd();
  const double oneMSec = 1.0 / platform::kMSecsPerDay;
  // Times less than a millisecond apart count as equal and are refused as too short, before any
  // check of their order.
  if (std::abs(start - end) < oneMSec) return Refuse(res::kReasonTooShort, FromDate);
  if (start > end) return Refuse(res::kReasonTimesInverted, FromDate);
  // A reason of only blanks is refused; the check trims, but ReasonText returns the text
  // untrimmed.
  if (TrimBlanks(Reason->text()).isEmpty()) return Refuse(res::kReasonMissing, Reason);
  // The checks run in order and the first failure returns, so each click shows at most one error
  // box.
  if (const std::string chars = UnstorableChars(Reason->text()); !chars.empty())
    return Refuse(platform::Format(res::kReasonUnstorable, {chars}), Reason);
  if (const std::string chars = UnstorableChars(Remark->toPlainText()); !chars.empty())
    return Refuse(platform::Format(res::kRemarkUnstorable, {chars}), Remark);
  accept();
}

void TDialogReason::HelpButtonClick() {
  ShowHelp(kHelpShowTopic, std::string(res::kHelpReason), this);
}

}  // namespace app
