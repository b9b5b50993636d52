#include "app/mainwindow/FormMainUnit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>

#include "app/common/AppGlobals.h"
#include "app/common/Help.h"
#include "app/common/Images.h"
#include "app/common/MessageBox.h"
#include "app/common/SoundEvents.h"
#include "app/connect/ConnectSequence.h"
#include "app/dialogs/DialogAboutUnit.h"
#include "app/dialogs/DialogEmployeeInfoUnit.h"
#include "app/launch/ReportLauncher.h"
#include "app/mainwindow/ChildWindows.h"
#include "app/mainwindow/ExportActions.h"
#include "app/mainwindow/MainActions.h"
#include "app/mainwindow/StatusBar.h"
#include "app/mainwindow/WindowBounds.h"
#include "app/paramspanel/ParamsPanel.h"
#include "app/protocol/ProtocolRouter.h"
#include "model/ErrorText.h"
#include "model/uparams.h"
#include "platform/TextFormat.h"
#include "qttext/QtText.h"
#include "reports/Report.h"
#include "reports/ReportContract.h"
#include "resources/AppStrings.h"

namespace app {

using qttext::FromQt;
using qttext::ToQt;

namespace {

constexpr int kHostNameLength = 15;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation

TFormZentrixMain::TFormZentrixMain(QWidget* parent, model::IProgressBar* startupProgress)
    : QMainWindow(parent),
      params_(std::make_unique<model::TProgramParamsUrv>()),
      actions_(std::make_unique<TMainActions>(this)) {
  setWindowTitle(ToQt(res::kAppTitle));
  resize(833, 570);
  setMinimumSize(400, 350);

  mdiArea_ = new QMdiArea(this);
  mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(mdiArea_);
  children_ = std::make_unique<TChildWindows>(mdiArea_);
  statusBar_ = new TMainStatusBar(this);
  setStatusBar(statusBar_);
  protocol_ = std::make_unique<TProtocolRouter>(*params_, mdiArea_);
  BuildParamsDock();
  connect_ = std::make_unique<TConnectSequence>(this, *params_, *protocol_);
  connect_->SetProgressBar(startupProgress);
  launcher_ = std::make_unique<TReportLauncher>(this, mdiArea_, *panel_, *protocol_, *params_,
                                                connect_->QDBCommand(),
                                                reports::TReportKinds::Global());

  ConnectActions();
  BuildMenus();
  WireParts();
  FormCreate();
  // The start-up's bar goes with the splash; the status bar's takes over at the first showing.
  connect_->SetProgressBar(nullptr);
  // From here on the signals that change what the actions read keep them up to date.
  UpdateActions();
}

void TFormZentrixMain::ConnectActions() {
  const TMainActions& a = *actions_;
  connect(a.ActionOptionDlg, &QAction::triggered, this, &TFormZentrixMain::OptionsExecute);
  connect(a.ActionQuitProg, &QAction::triggered, this, &TFormZentrixMain::ExitProgExecute);
  connect(a.ActionConnectToServer, &QAction::triggered, connect_.get(),
          &TConnectSequence::ConnectExecute);
  connect(a.ActionDisconnectFromServer, &QAction::triggered, connect_.get(),
          &TConnectSequence::DisconnectExecute);
  TChildWindows* children = children_.get();
  connect(a.ActionWindowArrange, &QAction::triggered, children, &TChildWindows::ArrangeIcons);
  connect(a.ActionWindowCascade, &QAction::triggered, mdiArea_, &QMdiArea::cascadeSubWindows);
  connect(a.ActionWindowClose, &QAction::triggered, mdiArea_, &QMdiArea::closeActiveSubWindow);
  connect(a.ActionWindowMinimizeAll, &QAction::triggered, children, &TChildWindows::MinimizeAll);
  connect(a.ActionWindowTileHorizontal, &QAction::triggered, children,
          [children] { children->TileWindows(true); });
  connect(a.ActionWindowTileVertical, &QAction::triggered, children,
          [children] { children->TileWindows(false); });
  connect(a.ActionNextWindow, &QAction::triggered, children, &TChildWindows::ActivateNext);
  connect(a.ActionWindowList, &QAction::triggered, this, [this] { children_->ShowList(this); });
  connect(a.ActionHideShowParams, &QAction::triggered, panel_, &TParamsPanel::HideShowBarExecute);
  connect(a.ActionHelpIndex, &QAction::triggered, this,
          [this] { ShowHelp(kHelpShowContents, std::string(), this); });
  connect(a.ActionAbout, &QAction::triggered, this, &TFormZentrixMain::AboutExecute);
  connect(a.ActionEmployeeInfo, &QAction::triggered, this,
          &TFormZentrixMain::ActionEmployeeInfoExecute);
  connect(a.ActionLegitimateReasons, &QAction::triggered, this,
          &TFormZentrixMain::ActionLegitimateReasonsExecute);
  connect(a.ActionDefaultBounds, &QAction::triggered, this, &TFormZentrixMain::DefaultHandler);
  for (const auto& [action, format] : {std::pair{a.ActionExportToText, TExportFormat::Text},
                                       std::pair{a.ActionExportToHTML, TExportFormat::Html},
                                       std::pair{a.ActionExportToExcel, TExportFormat::Workbook}})
    connect(action, &QAction::triggered, this, [this, format = format] {
      ExportChildWindow(format, mdiArea_->currentSubWindow(), this, protocol_.get());
    });
}

// What the parts tell, wired once. The actions are brought up to date by every signal that
// changes what they read: the active child, the list of children, the connection and the link.
void TFormZentrixMain::WireParts() {
  connect(mdiArea_, &QMdiArea::subWindowActivated, this, &TFormZentrixMain::UpdateActions);
  TChildWindows* children = children_.get();
  connect(children, &TChildWindows::Changed, this, &TFormZentrixMain::UpdateActions);
  connect(children, &TChildWindows::ChildClosing, this, &TFormZentrixMain::ChildWindowClosed);
  connect(children, &TChildWindows::ParamsPanelAsked, this, &TFormZentrixMain::ShowParamsPanel);
  connect(protocol_.get(), &TProtocolRouter::ProtocolWindowOpened, children, &TChildWindows::Add);

  WireConnection();

  TReportLauncher* launcher = launcher_.get();
  connect(panel_->RunButton(), &QPushButton::clicked, launcher, &TReportLauncher::RunButtonClick);
  connect(launcher, &TReportLauncher::Ready, this,
          [this](QMdiSubWindow* window) { TakeInWindow(window, psReportReady, true); });
  connect(launcher, &TReportLauncher::Terminated, this, [this](QMdiSubWindow* window) {
    TakeInWindow(window, psReportStopped, window != nullptr);
  });
  connect(launcher, &TReportLauncher::Failed, this, [this] { PlaySoundEvent(psReportError); });
}

// What the connect sequence tells: the frame, its panel and its status bar follow the link.
void TFormZentrixMain::WireConnection() {
  TConnectSequence* sequence = connect_.get();
  TParamsPanel* panel = panel_;
  TMainStatusBar* status = statusBar_;
  // The menus wait while the sequence holds the client and the lists.
  connect(sequence, &TConnectSequence::Running, this, [this](bool running) {
    menuBar()->setEnabled(!running);
    if (running)
      panel_->DisableGripImage();
    else
      UpdateActions();
  });
  connect(sequence, &TConnectSequence::LinkUp, this, &TFormZentrixMain::UpdateActions);
  connect(sequence, &TConnectSequence::ServerNamed, status,
          [status](const std::string& text) { status->SetStatusPanelText(status->spServer, text); });
  connect(sequence, &TConnectSequence::OperatorNamed, status,
          [status](const std::string& rights, const std::string& company) {
            status->SetStatusPanelText(status->spRights, rights);
            status->SetStatusPanelText(status->spCompany, company);
          });
  // The panel offers the report kinds once the login is through, lists the departments once they
  // are loaded and the people once the whole organisation is.
  connect(sequence, &TConnectSequence::StagePassed, panel, [panel](TConnectSequence::TStage stage) {
    if (stage == TConnectSequence::csReasonsChecked) panel->FillReportTypes();
    if (stage == TConnectSequence::csDepartments) panel->FillDepartments();
    if (stage == TConnectSequence::csLoaded) panel->DeptsListChange();
  });
  connect(sequence, &TConnectSequence::Connected, this, [this] {
    statusBar_->ShowStatusText(std::string());
    panel_->ExpandPanel();
    panel_->SetGripEnabled(true);
    SetParamsPanelFloatable(true);
    protocol_->PlaceProtocolWindow();
    UpdateActions();
  });
  connect(sequence, &TConnectSequence::Disconnecting, this, [this] {
    // At once: Disconnected, which collapses it on every way back, waits for the client's notice.
    panel_->CollapsePanel();
    panel_->DisableGripImage();
    UpdateActions();
  });
  connect(sequence, &TConnectSequence::LinkLost, this, [this](bool connected) {
    // The protocol may stand behind a maximised report: the status bar says it where the user
    // looks, until the next connection clears it.
    if (connected) statusBar_->ShowStatusText(std::string(res::kLinkLostStatus));
    PlaySoundEvent(psLinkLost);
  });
  connect(sequence, &TConnectSequence::Disconnected, this, [this] {
    panel_->CollapsePanel();
    for (TMainStatusBar::TPanel panel : TMainStatusBar::kConnectionPanels)
      statusBar_->SetStatusPanelText(panel, std::string());
    panel_->SetGripEnabled(false);
    SetParamsPanelFloatable(false);
    UpdateActions();
  });
}

void TFormZentrixMain::TakeInWindow(QMdiSubWindow* window, TProgramSound sound, bool mayCollapse) {
  if (window) {
    children_->Add(window);
    // It shows and changes what its operator may; it goes when another one logs in.
    connect(connect_.get(), &TConnectSequence::OperatorChanged, window, &QMdiSubWindow::close);
  }
  PlaySoundEvent(sound);
  if (mayCollapse && params_->GetAutoHideParamsPanel() &&
      panel_->LeftPanelWidth() != TParamsPanel::kCollapsedPanelWidth)
    HideRestorePanelButtonClick();
  if (params_->GetMaximizeReport() && window) window->showMaximized();
}

void TFormZentrixMain::BuildParamsDock() {
  reportParamsToolBar_ = new QDockWidget(ToQt(res::kParamsPanel), this);
  reportParamsToolBar_->setObjectName(QStringLiteral("ReportParamsToolBar"));
  reportParamsToolBar_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
  reportParamsToolBar_->setFeatures(QDockWidget::DockWidgetMovable);
  panel_ = new TParamsPanel(*params_, this);
  reportParamsToolBar_->setWidget(panel_);
  addDockWidget(Qt::LeftDockWidgetArea, reportParamsToolBar_);

  connect(panel_, &TParamsPanel::PanelShown, this, [this](bool shown) {
    actions_->ActionHideShowParams->setIcon(
        ImageListIcon(shown ? img::kPanelHide : img::kPanelShow));
  });
  connect(panel_, &TParamsPanel::EmployeeContextRequested, this,
          [this](const QPoint& globalPos) { employeeContext_->popup(globalPos); });
}

void TFormZentrixMain::BuildMenus() {
  const TMainMenus menus = actions_->AddMenus(menuBar());
  windowMenu_ = menus.Window;
  connect(windowMenu_, &QMenu::aboutToShow, this, [this] { children_->ListInMenu(windowMenu_); });
  employeeContext_ = actions_->NewEmployeeContext(this);
}

void TFormZentrixMain::FormCreate() {
  // The parameters object is made with the window, zero-filled; the panel starts collapsed.
  setWindowIcon(ResourceIcon("MAINICON"));

  soundEvents_ = std::make_unique<TSoundEvents>();
  ConfigureProgramSoundEvents(*soundEvents_);
  soundEvents_->OnSoundsOff = [this](const std::string& text) {
    protocol_->AddMessage(mkWarning, text);
  };
  soundEvents_->RegisterEvents();

  params_->SetConnected(false);
  params_->SetExcelInstalled(false);
  params_->SetShowPeopleStatus(false);
  params_->SetUserName("WT/" + FromQt(QSysInfo::machineHostName().left(kHostNameLength)));

  ReadSettings();
}

// ---------------------------------------------------------------------------------------------
// First showing, closing, destruction

void TFormZentrixMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
}

void TFormZentrixMain::FormShow() {
  QCoreApplication::processEvents();
  // Now that the desktop has framed the window, all of the frame goes on the screen.
  KeepFrameOnScreen(*this);
  // The connect action's progress shows on the status bar from now on.
  connect_->SetProgressBar(&statusBar_->StatusProgress());

  platform::SettingsStore store(platform::SettingsStore::PathForKey(
      platform::SettingsStore::DefaultConfigRoot(), model::kSettingsKey));
  if (store.Load() == platform::SettingsStore::LoadResult::Loaded &&
      !store.ValueExists(model::kNotFirstRunValue)) {
    // Settings of an earlier version (not a file that could not be read): say once what is new.
    store.WriteBool(model::kNotFirstRunValue, true);
    store.Save();
    ShowHelp(kHelpShowTopic, std::string(res::kHelpVersionHistory), this);
  }

  protocol_->ShowHeldMessages();

  if (!settingsWarning_.empty()) {
    protocol_->AddMessage(mkWarning, settingsWarning_);
    // Once the window stands, so that the box has it behind.
    QMetaObject::invokeMethod(
        this,
        [this] {
          MessageBox(this,
                     {settingsWarning_, std::string(res::kCaptionWarning), TBoxIcon::Warning});
        },
        Qt::QueuedConnection);
  }
}

void TFormZentrixMain::ExitProgExecute() {
  client::TQClient& client = connect_->QClient();
  if (client.Active()) {
    statusBar_->ShowStatusText(std::string(res::kClosingConnections));
    client.SetActive(false);
  }
  close();
}

void TFormZentrixMain::closeEvent(QCloseEvent* event) {
  // The sequence still holds the window's lists and the client; it must end first.
  if (connect_->Connecting()) {
    event->ignore();
    return;
  }
  connect_->QClient().SetActive(false);
  QMainWindow::closeEvent(event);
}

TFormZentrixMain::~TFormZentrixMain() {
  FormDestroy();
  // The widgets go after this body, when the members are gone: nothing may call back in then.
  disconnect(mdiArea_, nullptr, this, nullptr);
  disconnect(panel_, nullptr, this, nullptr);
  for (QMdiSubWindow* child : mdiArea_->subWindowList()) disconnect(child, nullptr, this, nullptr);
  // The client goes while the parts it tells are all still there.
  connect_.reset();
  children_.reset();  // the windows still open no longer report to the list
}

void TFormZentrixMain::AboutExecute() {
  TDialogAbout about(this);
  about.exec();
}

// ---------------------------------------------------------------------------------------------
// Actions

void TFormZentrixMain::UpdateActions() {
  const TMainActions& a = *actions_;
  const bool connected = params_->GetConnected();
  a.ActionConnectToServer->setEnabled(!connected);
  a.ActionDisconnectFromServer->setEnabled(connected);
  const bool data = ActiveChildOffersData();
  a.ActionExportToText->setEnabled(data);
  a.ActionExportToHTML->setEnabled(data);
  a.ActionExportToExcel->setEnabled(data && params_->GetExcelInstalled());
  // Off for want of an application, the action says so where the user points at it.
  const QString excelTip =
      params_->GetExcelInstalled()
          ? ToQt(res::kActionExportToExcel.Hint)
          : ToQt(platform::Format(res::kNoSpreadsheetApplication, {res::kActionExportToExcel.Hint}));
  a.ActionExportToExcel->setToolTip(excelTip);
  a.ActionExportToExcel->setStatusTip(excelTip);

  const bool anyChild = !mdiArea_->subWindowList().isEmpty();
  for (QAction* w : {a.ActionWindowArrange, a.ActionWindowCascade, a.ActionWindowMinimizeAll,
                     a.ActionWindowTileHorizontal, a.ActionWindowTileVertical})
    w->setEnabled(anyChild);
  a.ActionWindowClose->setEnabled(mdiArea_->activeSubWindow() != nullptr);

  const int children = static_cast<int>(children_->List().size());
  a.ActionNextWindow->setEnabled(mdiArea_->currentSubWindow() && children > 1);
  a.ActionWindowList->setEnabled(children >= 2);
  a.ActionHideShowParams->setEnabled(connect_->QClient().Connected());
}

bool TFormZentrixMain::ActiveChildOffersData() const {
  // Report windows hand their table to the export filters; the reasons and protocol windows
  // have none.
  return dynamic_cast<const reports::IDataInterface*>(mdiArea_->currentSubWindow()) != nullptr;
}

void TFormZentrixMain::PlaySoundEvent(TProgramSound sound) {
  if (!params_->GetSoundableAlerts()) return;
  if (sound < soundEvents_->Count()) soundEvents_->Items(sound).Play();
}

void TFormZentrixMain::DefaultHandler() {
  showNormal();
  resize(550, 450);
  if (QScreen* s = screen()) {
    const QRect area = s->geometry();
    move(area.width() / 2 - 275 + area.x(), area.height() / 2 - 225 + area.y());
  }
}

void TFormZentrixMain::ActionEmployeeInfoExecute() {
  const int index = panel_->SelectedEmployeeIndex();
  if (index < 0) return;
  try {
    TDialogEmployeeInfo card(this, &Domain().Employees.Items(index));
    card.exec();
  } catch (...) {
    ShowErrorBox(this, model::CurrentExceptionText());
  }
}

const TMainActions& TFormZentrixMain::Actions() const { return *actions_; }

// ---------------------------------------------------------------------------------------------
// Child windows

void TFormZentrixMain::ChildWindowClosed(QMdiSubWindow* window) {
  // A closed window is deleted only later: until then it hears nothing more of the connection
  // (a reasons window would read its rows for whoever logged in meanwhile).
  connect_->disconnect(window);
  if (connect_->QClient().Connected() && children_->List().isEmpty() && panel_->IsPanelCollapsed())
    HideRestorePanelButtonClick();
}

// ---------------------------------------------------------------------------------------------
// The dock and the panel

void TFormZentrixMain::SetParamsPanelFloatable(bool floatable) {
  const auto features = reportParamsToolBar_->features();
  if (floatable) {
    reportParamsToolBar_->setFeatures(features | QDockWidget::DockWidgetFloatable);
    return;
  }
  reportParamsToolBar_->setFeatures(features & ~QDockWidget::DockWidgetFloatable);
  reportParamsToolBar_->setFloating(false);
  addDockWidget(Qt::LeftDockWidgetArea, reportParamsToolBar_);
}

void TFormZentrixMain::ShowParamsPanel() {
  if (panel_->IsPanelCollapsed()) HideRestorePanelButtonClick();
  panel_->FocusActivePage();
}

void TFormZentrixMain::HideRestorePanelButtonClick() {
  // What the hide/show action does, where it may: while the link is up.
  if (connect_->QClient().Connected()) panel_->HideShowBarExecute();
}

}  // namespace app
