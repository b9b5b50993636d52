/*
 * Edits the program's options on three pages and hands them back as a TOptionsDialogControls
 * record. Tables of member pointers pair each check box, list, edit and up-down with its field, so
 * SetControls and Controls walk the same pairs in opposite directions. given_ keeps the record
 * last set, so fields that have no control come back as they were given. The caller sets the
 * values before exec and reads Controls after it. The help button and the help links open topics
 * through ShowHelp.
 */
#include "app/dialogs/DialogOptionsUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <array>

#include "app/common/AppGlobals.h"
#include "app/common/Help.h"
#include "app/common/Images.h"
#include "app/common/UpDown.h"
#include "app/dialogs/ServerChooser.h"
#include "platform/TextFormat.h"
#include "qttext/QtText.h"
#include "qttext/WindowTitle.h"
#include "resources/OptionsStrings.h"

namespace app {

using qttext::FromQt;
using qttext::ToQt;

namespace {

using Controls = model::TOptionsDialogControls;

// Each check box with the value it stands for.
struct TCheckBinding {
  // A pointer to the dialog's widget member and one to the record's field, so the table below
  // needs no dialog instance. Adding an option takes a widget made in a Build method plus one
  // entry here.
  QCheckBox* TDialogOptions::*Box;
  bool Controls::*Value;
};
constexpr TCheckBinding kCheckBoxes[] = {
    {&TDialogOptions::AutoConnect, &Controls::AutoConnect},
    {&TDialogOptions::FutureReport, &Controls::FutureReport},
    {&TDialogOptions::FullDetayledReport, &Controls::FullDetayledReport},
    {&TDialogOptions::AllowFreeWorkPlan, &Controls::AllowFreeWorkPlan},
    {&TDialogOptions::CalcOverTimes, &Controls::CalcOverTimes},
    {&TDialogOptions::CalcTardiness, &Controls::CalcTardiness},
    {&TDialogOptions::IncludeOvertimeInAll, &Controls::IncludeOvertimeInAll},
    {&TDialogOptions::NotDinnerAsUptime, &Controls::NotDinnerAsUptime},
    {&TDialogOptions::FullFIO, &Controls::FullFIO},
    {&TDialogOptions::MaximizeReport, &Controls::MaximizeReport},
    {&TDialogOptions::AutoHideParamsPanel, &Controls::AutoHideParamsPanel},
    {&TDialogOptions::SoundableAlerts, &Controls::SoundableAlerts},
    {&TDialogOptions::Form12ReportWarning, &Controls::Form12ReportWarning},
    {&TDialogOptions::ShowPeopleStatus, &Controls::ShowPeopleStatus},
};

// Each drop-down list with the value of its item index.
struct TListBinding {
  QComboBox* TDialogOptions::*List;
  int Controls::*Value;
};
// The value is the item's position, which DropDownList fills in its array's order.
constexpr TListBinding kLists[] = {
    {&TDialogOptions::SoftAbsencesMethod, &Controls::SoftAbsencesMethod},
    {&TDialogOptions::AbsenesCalcMethod, &Controls::AbsenesCalcMethod},
    {&TDialogOptions::AllowOverDayForbid, &Controls::AllowOverDayForbid},
    {&TDialogOptions::MessagesLevel, &Controls::MessagesLevel},
};

// Each edit with its text, and each up-down with its position.
struct TEditBinding {
  QLineEdit* TDialogOptions::*Edit;
  std::string Controls::*Value;
};
// UserName and UserPass go out and come back even though the user cannot edit them.
constexpr TEditBinding kEdits[] = {
    {&TDialogOptions::ServerName, &Controls::ServerName},
    {&TDialogOptions::UserName, &Controls::UserName},
    {&TDialogOptions::UserPass, &Controls::UserPass},
};
struct TUpDownBinding {
  TUpDown* TDialogOptions::*UpDown;
  int Controls::*Value;
};
constexpr TUpDownBinding kUpDowns[] = {
    {&TDialogOptions::BackDaysUpDown, &Controls::BackDaysUpDown},
    {&TDialogOptions::MaximumHoursAllowedUD, &Controls::MaximumHoursAllowedUD},
};

// The ranges the dialog offers for the two up-downs.
constexpr int kBackDaysMin = 1, kBackDaysMax = 5;
constexpr int kMaximumHoursMin = 1, kMaximumHoursMax = 72;
// Pixel size of the user picture on the connection page.
constexpr int kUserLogoSize = 32;

QCheckBox* CheckBox(std::string_view text, QWidget* page) {
  return new QCheckBox(ToQt(text), page);
}

template <size_t N>
QComboBox* DropDownList(const std::array<std::string_view, N>& items, QWidget* page) {
  auto* list = new QComboBox(page);
  for (std::string_view item : items) list->addItem(ToQt(item));
  return list;
}

// A read-only number edit with its up-down, between a leading and a trailing text.
QHBoxLayout* UpDownRow(std::string_view lead, QLineEdit*& edit, TUpDown*& upDown, int min, int max,
                       std::string_view unit, QWidget* page) {
  // Lead text, edit, up-down and unit text sit in one row, held left by the closing stretch.
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(ToQt(lead), page));
  edit = new QLineEdit(page);
  // Read-only, so the number changes only through the up-down it is handed to.
  edit->setReadOnly(true);
  edit->setFixedWidth(40);
  edit->setAlignment(Qt::AlignRight);
  upDown = new TUpDown(edit, min, max, page);
  row->addWidget(edit);
  row->addWidget(upDown);
  row->addWidget(new QLabel(ToQt(unit), page));
  row->addStretch(1);
  return row;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// THelpLink

THelpLink::THelpLink(std::string_view caption, QWidget* parent) : QLabel(ToQt(caption), parent) {
  // Underlined, link-coloured and with a hand cursor, so the label looks like a link.
  QFont f = font();
  f.setUnderline(true);
  setFont(f);
  setForegroundRole(QPalette::Link);
  setCursor(Qt::PointingHandCursor);
}

void THelpLink::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // Fires only when the left button is released inside the label, so pressing and then dragging
  // off cancels the click, as with a button.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    emit clicked();
}

// ---------------------------------------------------------------------------------------------
// TDialogOptions

TDialogOptions::TDialogOptions(QWidget* owner) : QDialog(owner) {
  setWindowTitle(ToQt(res::kOptionsCaption));
  qttext::FitToTitle(*this);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint);

  OptionsPageControl = new QTabWidget(this);
  // The pages are made without a parent; addTab reparents them into the tab widget.
  ConnectionPage = new QWidget;
  MiscPage = new QWidget;
  Interfacepage = new QWidget;
  OptionsPageControl->addTab(ConnectionPage, ToQt(res::kOptionsPages[0]));
  OptionsPageControl->addTab(MiscPage, ToQt(res::kOptionsPages[1]));
  OptionsPageControl->addTab(Interfacepage, ToQt(res::kOptionsPages[2]));
  // The Build methods create every widget the binding tables name, so they must run before
  // SetControls or Controls.
  BuildConnectionPage();
  BuildMiscPage();
  BuildInterfacePage();

  OkButton = new QPushButton(ToQt(res::kButtonOk), this);
  CancelButton = new QPushButton(ToQt(res::kButtonCancel), this);
  HelpButton = new QPushButton(ToQt(res::kOptionsHelpButton), this);
  OkButton->setDefault(true);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(HelpButton, &QPushButton::clicked, this, &TDialogOptions::HelpButtonClick);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  buttons->addWidget(HelpButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(OptionsPageControl);
  layout->addLayout(buttons);
  // A fixed dialog border: the dialog keeps the size its pages need.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  SetInterfaceFont(this);
  // The dialog opens on the connection page.
  FormCreate();
}

// Description, server group, user group and the auto-connect box run top to bottom; a stretch
// pushes the warning to the page's bottom.
void TDialogOptions::BuildConnectionPage() {
  QWidget* page = ConnectionPage;
  auto* description = new QLabel(
      ToQt(res::kConnectionDescription1) + QLatin1Char('\n') + ToQt(res::kConnectionDescription2),
      page);

  auto* connection = new QGroupBox(ToQt(res::kConnectionGroup), page);
  ServerLabel = new QLabel(ToQt(res::kServerLabel), connection);
  ServerName = new QLineEdit(connection);
  ServerLabel->setBuddy(ServerName);
  SelectServerButton = new QPushButton(ToQt(res::kSelectServerButton), connection);
  // Just wide enough for three dots plus 16 pixels of padding.
  SelectServerButton->setFixedWidth(
      SelectServerButton->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
  connect(SelectServerButton, &QPushButton::clicked, this,
          &TDialogOptions::SelectServerButtonClick);
  auto* note = new QLabel(ToQt(res::kServerNote), connection);
  note->setWordWrap(true);
  auto* serverRow = new QHBoxLayout;
  serverRow->addWidget(ServerName, 1);
  serverRow->addWidget(SelectServerButton);
  auto* connectionLayout = new QVBoxLayout(connection);
  connectionLayout->addWidget(ServerLabel);
  connectionLayout->addLayout(serverRow);
  connectionLayout->addWidget(note);

  auto* user = new QGroupBox(ToQt(res::kUserGroup), page);
  UserLogo = new QLabel(user);
  UserLogo->setPixmap(ResourceIcon("employee").pixmap(kUserLogoSize, kUserLogoSize));
  UserLogo->setAlignment(Qt::AlignTop);
  UserName = new QLineEdit(user);
  UserPass = new QLineEdit(user);
  UserPass->setEchoMode(QLineEdit::Password);
  // Shown only: the client name is made at start and the password is kept in the settings.
  UserName->setEnabled(false);
  UserPass->setEnabled(false);
  auto* userNameLabel = new QLabel(ToQt(res::kUserNameLabel), user);
  auto* userPassLabel = new QLabel(ToQt(res::kUserPassLabel), user);
  userNameLabel->setBuddy(UserName);
  userPassLabel->setBuddy(UserPass);
  auto* userLayout = new QGridLayout(user);
  userLayout->addWidget(UserLogo, 0, 0, 2, 1);
  userLayout->addWidget(userNameLabel, 0, 1);
  userLayout->addWidget(UserName, 0, 2);
  userLayout->addWidget(userPassLabel, 1, 1);
  userLayout->addWidget(UserPass, 1, 2);
  userLayout->setColumnStretch(2, 1);

  AutoConnect = CheckBox(res::kAutoConnect, page);
  ConnectionWarning = new QLabel(ToQt(res::kConnectionWarning), page);
  ConnectionWarning->setWordWrap(true);
  QPalette warning = ConnectionWarning->palette();
  warning.setColor(QPalette::WindowText, Qt::red);
  // Red text, hidden until SetControls asks for it.
  ConnectionWarning->setPalette(warning);
  // Showing or hiding the warning must not move the page's other controls.
  QSizePolicy keep = ConnectionWarning->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  ConnectionWarning->setSizePolicy(keep);
  ConnectionWarning->hide();

  auto* layout = new QVBoxLayout(page);
  layout->addWidget(description);
  layout->addWidget(connection);
  layout->addWidget(user);
  layout->addWidget(AutoConnect);
  layout->addStretch(1);
  layout->addWidget(ConnectionWarning);
}

// The seven check boxes come first, then the lists and up-down rows in the order shown, and then
// the three help links, all in one column.
void TDialogOptions::BuildMiscPage() {
  QWidget* page = MiscPage;
  FutureReport = CheckBox(res::kFutureReport, page);
  FullDetayledReport = CheckBox(res::kFullDetayledReport, page);
  AllowFreeWorkPlan = CheckBox(res::kAllowFreeWorkPlan, page);
  CalcOverTimes = CheckBox(res::kCalcOverTimes, page);
  CalcTardiness = CheckBox(res::kCalcTardiness, page);
  IncludeOvertimeInAll = CheckBox(res::kIncludeOvertimeInAll, page);
  NotDinnerAsUptime = CheckBox(res::kNotDinnerAsUptime, page);
  SoftAbsencesMethod = DropDownList(res::kSoftAbsencesMethods, page);
  AbsenesCalcMethod = DropDownList(res::kAbsenesCalcMethods, page);
  AllowOverDayForbid = DropDownList(res::kAllowOverDayForbidMethods, page);

  auto* layout = new QVBoxLayout(page);
  for (QCheckBox* box : {FutureReport, FullDetayledReport, AllowFreeWorkPlan, CalcOverTimes,
                         CalcTardiness, IncludeOvertimeInAll, NotDinnerAsUptime})
    layout->addWidget(box);
  // Each list gets a label above it with the list as its buddy, so the label's mnemonic moves
  // focus to the list.
  const auto labelled = [&](std::string_view text, QComboBox* list) {
    auto* label = new QLabel(ToQt(text), page);
    label->setBuddy(list);
    layout->addWidget(label);
    layout->addWidget(list);
  };
  labelled(res::kSoftAbsencesMethodLabel, SoftAbsencesMethod);
  layout->addLayout(UpDownRow(res::kBackDaysLabel, BackDays, BackDaysUpDown, kBackDaysMin,
                              kBackDaysMax, res::kBackDaysUnit, page));
  labelled(res::kAbsenesCalcMethodLabel, AbsenesCalcMethod);
  labelled(res::kAllowOverDayForbidLabel, AllowOverDayForbid);
  layout->addLayout(UpDownRow(res::kMaximumHoursLabel, MaximumHoursAllowed, MaximumHoursAllowedUD,
                              kMaximumHoursMin, kMaximumHoursMax, res::kMaximumHoursUnit, page));

  // Each link sits after a fixed lead text in a row of its own and opens its topic through the
  // handler given.
  const auto link = [&](const res::HelpLinkText& text, void (TDialogOptions::*click)()) {
    auto* row = new QHBoxLayout;
    auto* label = new THelpLink(text.Caption, page);
    row->addWidget(new QLabel(ToQt(res::kLearnMore), page));
    row->addWidget(label);
    row->addStretch(1);
    layout->addLayout(row);
    connect(label, &THelpLink::clicked, this, click);
    return label;
  };
  Label7 = link(res::kSoftAbsencesLink, &TDialogOptions::Label7Click);
  Label3 = link(res::kAbsencesReasonsLink, &TDialogOptions::Label3Click);
  Label12 = link(res::kOverDayForbidLink, &TDialogOptions::Label12Click);
  layout->addStretch(1);
}

void TDialogOptions::BuildInterfacePage() {
  QWidget* page = Interfacepage;
  FullFIO = CheckBox(res::kFullFIO, page);
  ShowFullFioLogo = new QLabel(page);
  MaximizeReport = CheckBox(res::kMaximizeReport, page);
  AutoHideParamsPanel = CheckBox(res::kAutoHideParamsPanel, page);
  SoundableAlerts = CheckBox(res::kSoundableAlerts, page);
  Form12ReportWarning = CheckBox(res::kForm12ReportWarning, page);
  ShowPeopleStatus = CheckBox(res::kShowPeopleStatus, page);
  // Disabled but still bound, so the value from SetControls comes back unchanged from Controls.
  ShowPeopleStatus->setEnabled(false);  // shown only
  MessagesLevel = DropDownList(res::kMessagesLevels, page);
  connect(FullFIO, &QCheckBox::toggled, this, &TDialogOptions::FullFIOClick);

  auto* fullFio = new QHBoxLayout;
  fullFio->addWidget(FullFIO, 1);
  fullFio->addWidget(ShowFullFioLogo);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(fullFio);
  for (QCheckBox* box : {MaximizeReport, AutoHideParamsPanel, SoundableAlerts, Form12ReportWarning,
                         ShowPeopleStatus})
    layout->addWidget(box);
  auto* label = new QLabel(ToQt(res::kMessagesLevelLabel), page);
  label->setBuddy(MessagesLevel);
  layout->addWidget(label);
  layout->addWidget(MessagesLevel);
  layout->addStretch(1);
  // Shows the picture for the initial unchecked state before any values arrive.
  FullFIOClick();
}

void TDialogOptions::FormCreate() { OptionsPageControl->setCurrentWidget(ConnectionPage); }

void TDialogOptions::showEvent(QShowEvent* event) {
  // Refreshes the picture from the check box before each show, so it matches whatever SetControls
  // set.
  FullFIOClick();
  QDialog::showEvent(event);
}

// ---------------------------------------------------------------------------------------------
// The controls' values

void TDialogOptions::SetControls(const model::TOptionsDialogControls& controls) {
  // Kept whole, so Controls can return the fields that have no control as they came.
  given_ = controls;
  for (const auto& e : kEdits) (this->*e.Edit)->setText(ToQt(controls.*e.Value));
  for (const auto& c : kCheckBoxes) (this->*c.Box)->setChecked(controls.*c.Value);
  for (const auto& l : kLists) {
    QComboBox* list = this->*l.List;
    const int index = controls.*l.Value;
    // An index outside the list, such as 7 for a three-item list, shows no item rather than a
    // wrong one.
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
  }
  for (const auto& u : kUpDowns) (this->*u.UpDown)->SetPosition(controls.*u.Value);
  // The visibility and enabled states travel in the record too, so the caller decides which
  // connection controls can be used.
  ConnectionWarning->setVisible(controls.ConnectionWarningVisible);
  UserLogo->setEnabled(controls.UserLogoEnabled);
  ServerLabel->setEnabled(controls.ServerLabelEnabled);
  ServerName->setEnabled(controls.ServerNameEnabled);
  SelectServerButton->setEnabled(controls.SelectServerButtonEnabled);
}

model::TOptionsDialogControls TDialogOptions::Controls() const {
  // Starts from the record last set, so anything the widgets do not hold passes through.
  model::TOptionsDialogControls controls = given_;
  for (const auto& e : kEdits) controls.*e.Value = FromQt((this->*e.Edit)->text());
  for (const auto& c : kCheckBoxes) controls.*c.Value = (this->*c.Box)->isChecked();
  for (const auto& l : kLists) {
    const int index = (this->*l.List)->currentIndex();
    // A list with no item selected (index -1) keeps the given value, so the 7 from the SetControls
    // example comes back as 7.
    if (index >= 0) controls.*l.Value = index;
  }
  for (const auto& u : kUpDowns) controls.*u.Value = (this->*u.UpDown)->Position();
  // isHidden gives the warning's own hidden state even while the dialog is off screen; isVisible
  // would give false then.
  controls.ConnectionWarningVisible = !ConnectionWarning->isHidden();
  controls.UserLogoEnabled = UserLogo->isEnabled();
  controls.ServerLabelEnabled = ServerLabel->isEnabled();
  controls.ServerNameEnabled = ServerName->isEnabled();
  controls.SelectServerButtonEnabled = SelectServerButton->isEnabled();
  return controls;
}

// ---------------------------------------------------------------------------------------------
// Handlers

void TDialogOptions::FullFIOClick() {
  ShowFullFioLogo->setPixmap(
      ResourceBitmap(FullFIO->isChecked() ? res::kFullFioOnImage : res::kFullFioOffImage));
}

void TDialogOptions::SelectServerButtonClick() {
  // A cancelled choice leaves the server name as it is; the chooser starts from the current text.
  if (const std::optional<QString> name = ChooseServer(this, ServerName->text()))
    ServerName->setText(*name);
}

void TDialogOptions::HelpButtonClick() {
  // Topics are numbered by page from 1: the connection page gives 1, the second page 2 and the
  // interface page 3.
  ShowHelp(kHelpShowTopic,
           platform::Format(res::kOptionsPageHelpTopic, {OptionsPageControl->currentIndex() + 1}),
           this);
}

void TDialogOptions::Label7Click() {
  // Each link label opens the topic stored with its caption text.
  ShowHelp(kHelpShowTopic, std::string(res::kSoftAbsencesLink.Topic), this);
}

void TDialogOptions::Label3Click() {
  ShowHelp(kHelpShowTopic, std::string(res::kAbsencesReasonsLink.Topic), this);
}

void TDialogOptions::Label12Click() {
  ShowHelp(kHelpShowTopic, std::string(res::kOverDayForbidLink.Topic), this);
}

}  // namespace app
