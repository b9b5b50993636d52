/*
 * Builds and runs the main MDI window: actions, menus, a dockable parameter panel with a report
 * page and an employee page, a status bar, and the client objects that talk to the server. The
 * constructor first builds every widget, then FormCreate sets defaults and reads the stored
 * settings; SetMainForm is called only afterwards, so protocol messages raised during construction
 * wait in PendingMessages until the first showing. UpdateActions runs whenever the event loop goes
 * idle and whenever a menu opens, so action states are recomputed from params_, the MDI area and
 * childWindows_ rather than kept by hand. A single event filter routes key, focus, mouse and
 * resize events of the panel's controls to the handlers below, and the destructor writes the
 * settings back before it cuts every signal link into the window.
 */
#include "app/FormMainUnit.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QSysInfo>
#include <QTabWidget>
#include <QTextStream>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <optional>

#include "app/DialogAboutUnit.h"
#include "app/DialogEmployeeInfoUnit.h"
#include "app/DialogWindowsListUnit.h"
#include "app/HLImage.h"
#include "app/Help.h"
#include "app/Images.h"
#include "app/MessageBox.h"
#include "app/QtDateTime.h"
#include "qttext/QtText.h"
#include "app/UpDown.h"
#include "platform/DateTime.h"
#include "platform/TextFormat.h"
#include "reports/LaunchSettings.h"
#include "reports/ReportContract.h"
#include "resources/AppStrings.h"

namespace app {

using qttext::FromQt;
using qttext::ToQt;

namespace {

// The host name is cut to this many characters before it goes into the user name that FormCreate
// builds.
constexpr int kHostNameLength = 15;
// With the grip fixed at 13 pixels, this leaves 2 pixels for the bevels; ExpandedSubPanelWidth is
// always kept at ExpandedPanelWidth minus this.
constexpr int kSubPanelMargin = 15;  // LeftPanel width minus the grip and the bevels

// The whole number of a threshold edit: optional blanks and sign, then digits; nullopt when the
// text is not such a number or does not fit 32 bits.
std::optional<int32_t> ParseThreshold(const QString& text) {
  // Leading and trailing blanks are dropped first, so " 42 " parses as 42; an empty or all-blank
  // text gives nullopt.
  const std::string s = text.trimmed().toStdString();
  if (s.empty()) return std::nullopt;
  const char* first = s.data();
  const char* last = s.data() + s.size();
  // std::from_chars accepts a leading minus but not a plus, so the plus is skipped here: "+7"
  // parses as 7.
  if (*first == '+') ++first;
  int32_t value = 0;
  // The whole rest must be consumed: "12a" stops at 'a' and fails the ptr check, and "99999999999"
  // reports result_out_of_range; both give nullopt.
  const auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || ptr != last) return std::nullopt;
  return value;
}

// A key whose code stands for a letter (the keyboard's letter keys in any layout).
bool IsLetterKey(int key) {
  // Special keys such as Escape or arrows have codes far above the Unicode range and are rejected
  // by the bound before QChar is asked; letter keys report the code of their capital letter.
  return key > 0 && key < 0x110000 && QChar::isLetter(static_cast<char32_t>(key));
}

// A centred, sunken panel for status bar slots 1 to 4; slot 0 is a plain label made in
// BuildStatusBar.
QLabel* StatusLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setAlignment(Qt::AlignCenter);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  return label;
}

}  // namespace

// True as soon as any association file maps the xlsx MIME type to at least one application; the
// result feeds the enabled state of the Excel export action.
bool IsSpreadsheetApplicationInstalled() {
  static const QString kType =
      QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet=");
  // The desktop's MIME associations: the cache of the installed applications and the user's
  // own choices.
  QStringList files;
  // The per-application directories are searched for the installed-applications cache and any
  // package-wide association list.
  for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
    files << dir + QStringLiteral("/mimeinfo.cache") << dir + QStringLiteral("/mimeapps.list");
  // The user's configuration directories hold the user's own default choices, which are read as
  // well.
  for (const QString& dir :
       QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
    files << dir + QStringLiteral("/mimeapps.list");
  for (const QString& name : files) {
    QFile file(name);
    // A missing or unreadable file is skipped rather than ending the search, so one absent
    // location does not hide a match in another.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
    QTextStream in(&file);
    while (!in.atEnd()) {
      const QString line = in.readLine().trimmed();
      // A line reading only "type=" names no application and does not count; any text after the
      // equals sign does.
      if (line.startsWith(kType) && line.size() > kType.size()) return true;
    }
  }
  // No file, no readable file, or no matching line all end here.
  return false;
}

// ---------------------------------------------------------------------------------------------
// Creation

TFormZentrixMain::TFormZentrixMain(QWidget* parent)
    : QMainWindow(parent), qclient_(std::make_unique<client::TQClient>(dispatcher_)) {
  // The starting size is later replaced by RestoreBounds, but CentredBounds uses it as the default
  // size when nothing was stored.
  setWindowTitle(ToQt(res::kAppTitle));
  resize(833, 570);
  setMinimumSize(400, 350);

  // The MDI area is the central widget; every child report, reasons or protocol window lives in
  // it.
  MdiArea = new QMdiArea(this);
  MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(MdiArea);
  // The activation signal carries null when no child is active, e.g. while the focus is in the
  // panel; ActiveChildForm keeps the last real child then, so exports still target it.
  connect(MdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
    if (w) ActiveChildForm = w;
    UpdateActions();
  });

  // Actions come before the panel and the menus because both refer to them, and FormCreate must
  // run last as it touches the widgets all three build.
  BuildActions();
  BuildParamsPanel();
  BuildMenus();
  BuildStatusBar();
  FormCreate();

  // Actions follow the program's state whenever the event loop has nothing left to do.
  if (auto* loop = QAbstractEventDispatcher::instance())
    connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, &TFormZentrixMain::UpdateActions);
  // One run now so that the menus start in a consistent state before the first idle of the loop.
  UpdateActions();
  // Only from here on do protocol messages go straight to the protocol window; earlier ones were
  // queued.
  SetMainForm(this);
}

// Creates each action once with its caption, hint and optional icon and wires it to its handler.
void TFormZentrixMain::BuildActions() {
  // An image of -1 means no icon; the hint serves both as status bar tip and tool tip.
  const auto make = [this](const res::ActionText& text, int image = -1) {
    auto* action = new QAction(ToQt(text.Caption), this);
    action->setStatusTip(ToQt(text.Hint));
    action->setToolTip(ToQt(text.Hint));
    if (image >= 0) action->setIcon(ImageListIcon(image));
    return action;
  };
  ActionOptionDlg = make(res::kActionOptionDlg, img::kOptions);
  ActionQuitProg = make(res::kActionQuitProg, img::kQuit);
  // Alt+F4 as an explicit shortcut, so the quit action also runs the client shutdown in
  // ExitProgExecute.
  ActionQuitProg->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_F4)});
  ActionConnectToServer = make(res::kActionConnectToServer, img::kConnect);
  ActionDisconnectFromServer = make(res::kActionDisconnectFromServer, img::kDisconnect);
  ActionExportToExcel = make(res::kActionExportToExcel, img::kExcel);
  ActionExportToText = make(res::kActionExportToText, img::kText);
  ActionExportToHTML = make(res::kActionExportToHTML, img::kHtml);
  ActionWindowArrange = make(res::kActionWindowArrange);
  ActionWindowCascade = make(res::kActionWindowCascade, img::kCascade);
  ActionWindowClose = make(res::kActionWindowClose);
  // Ctrl+F4 and Ctrl+W are taken by the frame; AddChildWindow strips them from each child's system
  // menu so the children do not compete for them.
  ActionWindowClose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
  ActionWindowMinimizeAll = make(res::kActionWindowMinimizeAll);
  ActionWindowTileHorizontal = make(res::kActionWindowTileHorizontal, img::kTileHorizontal);
  ActionWindowTileVertical = make(res::kActionWindowTileVertical, img::kTileVertical);
  ActionNextWindow = make(res::kActionNextWindow);
  ActionNextWindow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F6));
  ActionWindowList = make(res::kActionWindowList);
  ActionWindowList->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
  ActionHideShowParams = make(res::kActionHideShowParams, img::kPanelShow);
  ActionHideShowParams->setShortcut(QKeySequence(Qt::Key_F11));
  ActionHelpIndex = make(res::kActionHelpIndex, img::kHelp);
  ActionHelpIndex->setShortcut(QKeySequence(Qt::Key_F1));
  ActionAbout = make(res::kActionAbout);
  ActionEmployeeInfo = make(res::kActionEmployeeInfo, img::kEmployee);
  ActionLegitimateReasons = make(res::kActionLegitimateReasons, img::kReasons);
  // This action has no hint or icon and is only placed in the Window menu.
  ActionDefaultBounds = new QAction(ToQt(res::kDefaultWindowBounds), this);

  // The window actions start disabled and follow the MDI area.
  for (QAction* a : {ActionWindowArrange, ActionWindowCascade, ActionWindowClose,
                     ActionWindowMinimizeAll, ActionWindowTileHorizontal, ActionWindowTileVertical})
    a->setEnabled(false);

  // The handler of legitimate reasons belongs to the windows built on this frame; it connects
  // to its action's triggered().
  connect(ActionOptionDlg, &QAction::triggered, this, &TFormZentrixMain::OptionsExecute);
  // Quitting goes through ExitProgExecute, which first deactivates the client, then closes the
  // window.
  connect(ActionQuitProg, &QAction::triggered, this, &TFormZentrixMain::ExitProgExecute);
  connect(ActionConnectToServer, &QAction::triggered, this, &TFormZentrixMain::ConnectExecute);
  connect(ActionDisconnectFromServer, &QAction::triggered, this,
          &TFormZentrixMain::DisconnectExecute);
  connect(ActionWindowArrange, &QAction::triggered, this, &TFormZentrixMain::ArrangeIcons);
  // Cascade and close go straight to the MDI area's own slots; tiling and arranging use the custom
  // layouts below.
  connect(ActionWindowCascade, &QAction::triggered, MdiArea, &QMdiArea::cascadeSubWindows);
  connect(ActionWindowClose, &QAction::triggered, MdiArea, &QMdiArea::closeActiveSubWindow);
  // Minimises every child, including ones already minimised.
  connect(ActionWindowMinimizeAll, &QAction::triggered, this, [this] {
    for (QMdiSubWindow* w : MdiArea->subWindowList()) w->showMinimized();
  });
  connect(ActionWindowTileHorizontal, &QAction::triggered, this, [this] { TileWindows(true); });
  connect(ActionWindowTileVertical, &QAction::triggered, this, [this] { TileWindows(false); });
  connect(ActionNextWindow, &QAction::triggered, this, &TFormZentrixMain::ActionNextWindowExecute);
  connect(ActionWindowList, &QAction::triggered, this, &TFormZentrixMain::WindowListExecute);
  connect(ActionHideShowParams, &QAction::triggered, this, &TFormZentrixMain::HideShowBarExecute);
  connect(ActionHelpIndex, &QAction::triggered, this,
          [this] { ShowHelp(kHelpShowContents, std::string(), this); });
  connect(ActionAbout, &QAction::triggered, this, &TFormZentrixMain::AboutExecute);
  connect(ActionEmployeeInfo, &QAction::triggered, this,
          &TFormZentrixMain::ActionEmployeeInfoExecute);
  connect(ActionLegitimateReasons, &QAction::triggered, this,
          &TFormZentrixMain::ActionLegitimateReasonsExecute);
  // Puts the window back to a fixed 550 by 450 size in the middle of its screen.
  connect(ActionDefaultBounds, &QAction::triggered, this, &TFormZentrixMain::DefaultHandler);
  connect(ActionExportToText, &QAction::triggered, this, &TFormZentrixMain::ExportToText1Execute);
  connect(ActionExportToHTML, &QAction::triggered, this,
          &TFormZentrixMain::ActionExportToHTMLExecute);
  connect(ActionExportToExcel, &QAction::triggered, this,
          &TFormZentrixMain::ExportToMSExcel1Execute);
}

// Builds the five menus and the employee context menu from the actions made earlier.
void TFormZentrixMain::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setWindowTitle(ToQt(res::kMainMenuBar));
  // Each menu's hint goes on its title action so the status bar shows it when the menu is hovered,
  // and the actions' own hints show as tool tips inside it.
  const auto menu = [bar](const res::MenuText& text) {
    QMenu* m = bar->addMenu(ToQt(text.Caption));
    m->menuAction()->setStatusTip(ToQt(text.Hint));
    m->setToolTipsVisible(true);
    return m;
  };
  QMenu* file = menu(res::kMenuFile);
  file->addAction(ActionOptionDlg);
  file->addSeparator();
  file->addAction(ActionQuitProg);

  QMenu* server = menu(res::kMenuServer);
  server->addAction(ActionConnectToServer);
  server->addAction(ActionDisconnectFromServer);

  QMenu* exportMenu = menu(res::kMenuExport);
  exportMenu->addAction(ActionExportToExcel);
  exportMenu->addAction(ActionExportToText);
  exportMenu->addAction(ActionExportToHTML);

  WindowMenu = menu(res::kMenuWindow);
  WindowMenu->addAction(ActionWindowArrange);
  WindowMenu->addAction(ActionWindowCascade);
  WindowMenu->addAction(ActionWindowClose);
  WindowMenu->addAction(ActionWindowMinimizeAll);
  WindowMenu->addAction(ActionWindowTileHorizontal);
  WindowMenu->addAction(ActionWindowTileVertical);
  WindowMenu->addSeparator();
  WindowMenu->addAction(ActionNextWindow);
  WindowMenu->addAction(ActionWindowList);
  WindowMenu->addSeparator();
  WindowMenu->addAction(ActionHideShowParams);
  WindowMenu->addAction(ActionDefaultBounds);
  // Connected before the generic UpdateActions hook below, so on opening the Window menu the
  // window list is rebuilt first and the action states are updated after it.
  connect(WindowMenu, &QMenu::aboutToShow, this, &TFormZentrixMain::UpdateWindowMenu);

  QMenu* help = menu(res::kMenuHelp);
  help->addAction(ActionHelpIndex);
  help->addSeparator();
  help->addAction(ActionAbout);

  // Every menu refreshes the action states on opening, in addition to the idle refresh.
  for (QMenu* m : {file, server, exportMenu, WindowMenu, help})
    connect(m, &QMenu::aboutToShow, this, &TFormZentrixMain::UpdateActions);

  // Shown by PopupEmployeeContext over an employee in the people list, on right click or double
  // click.
  EmployeeContext = new QMenu(this);
  EmployeeContext->addAction(ActionEmployeeInfo);
  EmployeeContext->addAction(ActionLegitimateReasons);
}

// Builds the dock with a tab widget (report settings and employee list), the Run button and a grip
// strip on the right that collapses and widens the panel.
void TFormZentrixMain::BuildParamsPanel() {
  ReportParamsToolBar = new QDockWidget(ToQt(res::kParamsPanel), this);
  ReportParamsToolBar->setObjectName(QStringLiteral("ReportParamsToolBar"));
  ReportParamsToolBar->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
  // Only movable between the left and right edges; it cannot be closed or floated.
  ReportParamsToolBar->setFeatures(QDockWidget::DockWidgetMovable);

  LeftPanel = new QFrame;
  LeftPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* panelLayout = new QHBoxLayout(LeftPanel);
  panelLayout->setContentsMargins(1, 1, 1, 1);
  panelLayout->setSpacing(0);

  LeftSubPanel = new QWidget(LeftPanel);
  auto* subLayout = new QVBoxLayout(LeftSubPanel);
  subLayout->setContentsMargins(2, 2, 2, 2);

  Params = new QTabWidget(LeftSubPanel);
  QueryParams = new QWidget;
  Peoples = new QWidget;
  Params->addTab(QueryParams, ToQt(res::kPageQueryParams));
  Params->addTab(Peoples, ToQt(res::kPagePeoples));

  // Page "Отчет": report kind, period, thresholds.
  auto* query = new QVBoxLayout(QueryParams);
  query->setContentsMargins(3, 6, 3, 3);
  auto* typeLabel = new QLabel(ToQt(res::kTypeLabel), QueryParams);
  ReportType = new QComboBox(QueryParams);
  ReportType->setMaxVisibleItems(8);
  ReportType->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  typeLabel->setBuddy(ReportType);
  query->addWidget(typeLabel);
  query->addWidget(ReportType);
  const auto bevel = [](QWidget* page) {
    auto* line = new QFrame(page);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    return line;
  };
  query->addWidget(bevel(QueryParams));

  // The date pickers always show Russian month names, independent of the system locale.
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  const auto picker = [&](const res::Text& caption) {
    auto* label = new QLabel(ToQt(caption), QueryParams);
    // Each picker starts at today's date until ReadSettings restores the stored period.
    auto* edit = new QDateEdit(Today(), QueryParams);
    edit->setLocale(russian);
    edit->setDisplayFormat(QStringLiteral("d MMMM yyyy 'г.'"));  // the Russian long date
    edit->setCalendarPopup(true);
    label->setBuddy(edit);
    auto* row = new QHBoxLayout;
    label->setFixedWidth(24);
    row->addWidget(label);
    row->addWidget(edit, 1);
    query->addLayout(row);
    // The window filters the pickers' focus loss to check for dates in the future.
    edit->installEventFilter(this);
    return edit;
  };
  DateFrom = picker(res::kFromLabel);
  DateOn = picker(res::kToLabel);
  query->addWidget(bevel(QueryParams));

  auto* thresholds = new QGridLayout;
  thresholds->setHorizontalSpacing(3);
  int row = 0;
  // Lays out one threshold row in the grid: caption, digits-only edit, up-down bound to the edit,
  // and a minutes label; the smoke-time row also hands back its two labels so
  // ShowSmokeTimeControls can hide them.
  const auto threshold = [&](const res::Text& caption, QLineEdit*& edit, TUpDown*& upDown,
                             QLabel** captionOut, QLabel** unitOut) {
    auto* label = new QLabel(ToQt(caption), QueryParams);
    edit = new QLineEdit(QStringLiteral("0"), QueryParams);
    edit->setFixedWidth(40);
    // The window filters key presses and focus loss of the edit, see ThresholdKeyPress and
    // ThresholdExit.
    edit->installEventFilter(this);
    // The up-down keeps the edit within 0 to kPanelMinutesMax minutes when stepped.
    upDown = new TUpDown(edit, 0, reports::kPanelMinutesMax, QueryParams);
    auto* unit = new QLabel(ToQt(res::kMinuteLabel), QueryParams);
    label->setBuddy(edit);
    thresholds->addWidget(label, row, 0);
    thresholds->addWidget(edit, row, 1);
    thresholds->addWidget(upDown, row, 2);
    thresholds->addWidget(unit, row, 3);
    ++row;
    if (captionOut) *captionOut = label;
    if (unitOut) *unitOut = unit;
  };
  threshold(res::kOverTimeLabel, OverTime, OverTimeUpDown, nullptr, nullptr);
  threshold(res::kTardinessLabel, Tardiness, TardinessUpDown, nullptr, nullptr);
  threshold(res::kSmokeTimeLabel, SmokeTime, SmokeTimeUpDown, &SmokeTimeLabel,
            &SmokeTimeMinuteLabel);
  thresholds->setColumnStretch(3, 1);
  query->addLayout(thresholds);
  query->addStretch(1);

  // Page "Сотрудники": department, people, selection buttons, search.
  auto* people = new QVBoxLayout(Peoples);
  people->setContentsMargins(4, 6, 4, 4);
  auto* deptLabel = new QLabel(ToQt(res::kDeptDescLabel), Peoples);
  DeptsList = new QComboBox(Peoples);
  deptLabel->setBuddy(DeptsList);
  people->addWidget(deptLabel);
  people->addWidget(DeptsList);
  // The counter starts at zero; DeptsListChange rewrites it after each refill.
  PeoplesCount = new QLabel(ToQt(platform::Format(res::kPeoplesCount, {0})), Peoples);
  people->addWidget(PeoplesCount);
  PeoplesList = new QTreeWidget(Peoples);
  PeoplesList->setColumnCount(2);
  // Column 0 carries the check box and the tab number, column 1 the name that the search matches
  // against.
  PeoplesList->setHeaderLabels({ToQt(res::kColumnTabNumber), ToQt(res::kColumnName)});
  PeoplesList->setRootIsDecorated(false);
  PeoplesList->setSelectionMode(QAbstractItemView::SingleSelection);
  PeoplesList->setSelectionBehavior(QAbstractItemView::SelectRows);
  PeoplesList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Sorting stays off: the item order is the order of Domain().Employees, which PeopleSelection
  // reports back.
  PeoplesList->setSortingEnabled(false);
  PeoplesList->header()->setSectionsClickable(false);
  PeoplesList->header()->setStretchLastSection(false);  // FitPeopleColumns sizes the names
  PeoplesList->setColumnWidth(0, 55);
  PeoplesList->setContextMenuPolicy(Qt::CustomContextMenu);
  // The list's key presses feed the incremental search; its viewport's resizes refit the name
  // column.
  PeoplesList->installEventFilter(this);
  peoplesViewport_ = PeoplesList->viewport();
  peoplesViewport_->installEventFilter(this);
  PeoplesCount->setBuddy(PeoplesList);
  people->addWidget(PeoplesList, 1);

  auto* buttons = new QHBoxLayout;
  // The three buttons check, uncheck or invert every employee shown, not only a selection.
  const auto selectButton = [this](const res::Text& hint, const char* icon) {
    auto* b = new QToolButton(Peoples);
    b->setToolTip(ToQt(hint));
    b->setStatusTip(ToQt(hint));
    b->setIcon(ResourceIcon(icon));
    b->setFixedWidth(50);
    return b;
  };
  SelectAllButton = selectButton(res::kSelectAllHint, "select_all");
  DeSelectAllButton = selectButton(res::kDeSelectAllHint, "deselect_all");
  InvertButton = selectButton(res::kInvertHint, "invert");
  for (QToolButton* b : {SelectAllButton, DeSelectAllButton, InvertButton}) buttons->addWidget(b);
  buttons->addStretch();
  people->addLayout(buttons);

  FindPanel = new QWidget(Peoples);
  auto* find = new QHBoxLayout(FindPanel);
  find->setContentsMargins(0, 0, 0, 0);
  find->addWidget(new QLabel(ToQt(res::kFindLabel), FindPanel));
  FindName = new QLineEdit(FindPanel);
  // The search field is filled only by typing in the list itself, so it never takes focus or
  // direct input.
  FindName->setReadOnly(true);
  FindName->setFocusPolicy(Qt::NoFocus);
  find->addWidget(FindName, 1);
  // Hidden until a letter or digit is typed in the list.
  FindPanel->hide();
  people->addWidget(FindPanel);

  subLayout->addWidget(Params, 1);
  RunButton = new QPushButton(ToQt(res::kRunButton), LeftSubPanel);
  subLayout->addWidget(RunButton);
  subLayout->addSpacing(6);

  RightSubPanel = new QFrame(LeftPanel);
  RightSubPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  // The grip strip's width counts into kSubPanelMargin and into the panel width in
  // FitExpandedPanelWidth.
  RightSubPanel->setFixedWidth(13);
  // Mouse presses, moves and releases on the strip drive GripMouseDown, GripMouseMove and
  // GripMouseUp through the event filter.
  RightSubPanel->installEventFilter(this);
  auto* gripLayout = new QVBoxLayout(RightSubPanel);
  gripLayout->setContentsMargins(0, 0, 0, 0);
  HideShowPanelImage = new THLImage(RightSubPanel);
  gripLayout->addWidget(HideShowPanelImage);

  panelLayout->addWidget(LeftSubPanel, 1);
  panelLayout->addWidget(RightSubPanel);
  ReportParamsToolBar->setWidget(LeftPanel);
  addDockWidget(Qt::LeftDockWidgetArea, ReportParamsToolBar);

  connect(RunButton, &QPushButton::clicked, this, &TFormZentrixMain::RunButtonClick);
  // FillDepartments blocks this signal while refilling, so the list is rebuilt once, by the later
  // change.
  connect(DeptsList, &QComboBox::currentIndexChanged, this, &TFormZentrixMain::DeptsListChange);
  connect(SelectAllButton, &QToolButton::clicked, this, [this] {
    for (int i = 0; i < PeoplesList->topLevelItemCount(); ++i)
      PeoplesList->topLevelItem(i)->setCheckState(0, Qt::Checked);
  });
  connect(DeSelectAllButton, &QToolButton::clicked, this, [this] {
    for (int i = 0; i < PeoplesList->topLevelItemCount(); ++i)
      PeoplesList->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
  });
  connect(InvertButton, &QToolButton::clicked, this, [this] {
    for (int i = 0; i < PeoplesList->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = PeoplesList->topLevelItem(i);
      item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
  });
  connect(FindName, &QLineEdit::textChanged, this, &TFormZentrixMain::FindNameChange);
  connect(PeoplesList, &QTreeWidget::customContextMenuRequested, this,
          &TFormZentrixMain::PopupEmployeeContext);
  // A double click opens the same menu as a right click, at the pointer's position within the
  // list.
  connect(PeoplesList, &QTreeWidget::itemDoubleClicked, this,
          [this] { PopupEmployeeContext(PeoplesList->viewport()->mapFromGlobal(QCursor::pos())); });
  // Hovering the grip shows its highlighted picture and a cursor telling whether a click will show
  // or hide the panel; nothing happens while the grip is disabled.
  connect(HideShowPanelImage, &THLImage::MouseEnter, this, [this] {
    if (!HideShowPanelImage->isEnabled()) return;
    SetGripPicture(true);
    HideShowPanelImage->setCursor(CustomCursor(IsPanelCollapsed() ? kShowCursor : kHideCursor));
  });
  connect(HideShowPanelImage, &THLImage::MouseLeave, this, [this] {
    if (!HideShowPanelImage->isEnabled()) return;
    HideShowPanelImage->unsetCursor();
    SetGripPicture(false);
  });
}

// Slot 0 stretches and carries free text; slots 1 to 4 are permanent panels that StatusBarResize
// sizes to their text.
void TFormZentrixMain::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  statusPanels_[0] = new QLabel(bar);
  statusPanels_[0]->setMinimumWidth(1);
  bar->addWidget(statusPanels_[0], 1);
  for (int i = 1; i < 5; ++i) {
    statusPanels_[i] = StatusLabel(bar);
    bar->addPermanentWidget(statusPanels_[i]);
  }
  // The progress bar is never added to the bar's layout; StatusBarResize places it over slot 0
  // when it is shown.
  StatusProgressBar = new QProgressBar(bar);
  StatusProgressBar->setTextVisible(false);
  StatusProgressBar->setRange(0, 100);
  StatusProgressBar->hide();
  // The wrapper is what the domain reports progress through, once FormShow registers it.
  statusProgress_ = TQtProgressBar(StatusProgressBar);
  // The window watches the bar's resizes to keep the panels and the progress bar sized.
  bar->installEventFilter(this);
  StatusBarResize();
}

// Sets the state the rest of the window relies on before settings are read: panel widths,
// parameters, sound events, client wiring; ReadSettings at its end may override much of it.
void TFormZentrixMain::FormCreate() {
  // The default expanded width; FitExpandedPanelWidth may widen it after the stored font is
  // applied.
  ExpandedPanelWidth = 215;
  ExpandedSubPanelWidth = ExpandedPanelWidth - kSubPanelMargin;
  GripPressed = false;
  GripDragged = false;
  params_ = std::make_unique<model::TProgramParamsUrv>();
  setWindowIcon(ResourceIcon("MAINICON"));

  soundEvents_ = std::make_unique<TSoundEvents>();
  ConfigureProgramSoundEvents(*soundEvents_);
  soundEvents_->RegisterEvents();

  childWindows_.clear();
  ProtocolForm = nullptr;
  ActiveChildForm = nullptr;

  // The panel starts collapsed to the grip with its controls hidden, and the grip is disabled
  // below, until a connection enables them.
  SetLeftPanelWidth(kCollapsedPanelWidth);
  Params->setVisible(false);
  RunButton->setVisible(false);
  FillReportTypes();
  ReportType->setCurrentIndex(0);
  Params->setCurrentIndex(0);

  params_->SetConnected(false);
  params_->SetExcelInstalled(false);
  params_->SetShowPeopleStatus(false);
  SetGripEnabled(false);
  // For example, a host named "accounting-pc-room-2" gives the user name "WT/accounting-pc-r", its
  // first 15 characters after the prefix.
  params_->SetUserName("WT/" + FromQt(QSysInfo::machineHostName().left(kHostNameLength)));

  qclient_->SetConnectionFactory(&tcpLink_);
  qclient_->SetClientType(client::TClientType::WorkTimes);
  // A server-side disconnect calls back into the window to reset its state.
  qclient_->OnDisconnect = [this](client::TQClient&) { QClientDisConnect(); };
  // Both the command and the event objects share the single client, which the destructor detaches
  // from them before releasing it.
  qdbCommand_.SetQClient(qclient_.get());
  qdbEvent_.OnEventProc = [this](client::PQRecordEvent event) { QDBEventEventProc(event); };
  qdbEvent_.SetQClient(qclient_.get());

  // Last, so that every control and parameter it restores exists already.
  ReadSettings();
}

// Restores window bounds, thresholds, period, parameters and font from the per-user settings key;
// a missing key leaves the defaults, and a damaged one also leaves a warning for FormShow.
void TFormZentrixMain::ReadSettings() {
  try {
    model::TReadRegEditParam reader;
    reader.SetRootKey(model::TRootKey::CurrentUser);
    // A missing key fails to open with no error text, which is a normal first start; only a
    // failure with an error text is reported.
    const bool opened = reader.OpenKeyReadOnly(model::kSettingsKey);
    if (!opened && !reader.LastError().empty()) {
      // A damaged or unreadable file: the user's server, window places and options are gone
      // for this run, and the first showing says why.
      const std::string file = platform::SettingsStore::PathForKey(
          platform::SettingsStore::DefaultConfigRoot(), model::kSettingsKey).string();
      // The message names the settings file, and also the copy of a damaged file when the reader
      // kept one.
      settingsWarning_ =
          reader.DamagedCopy().empty()
              ? platform::Format(res::kSettingsUnreadable, {file})
              : platform::Format(res::kSettingsDamaged, {file, reader.DamagedCopy().string()});
    }
    // Without stored bounds (the first start, or settings written by another tool) the window
    // stands in the middle of the primary screen.
    const QRect centred = CentredBounds();
    // Each of the four values falls back separately to the centred default, so a partly written
    // set still gives a full rectangle.
    RestoreBounds(QRect(reader.ReadInteger(model::kWindowLeftValue, centred.x()),
                        reader.ReadInteger(model::kWindowTopValue, centred.y()),
                        reader.ReadInteger(model::kWindowWidthValue, centred.width()),
                        reader.ReadInteger(model::kWindowHeightValue, centred.height())));
    // The thresholds and the period are read only when the key opened; otherwise the controls keep
    // 0 and today's date.
    if (opened) {
      // Up-down positions are stored as their 16-bit value widened to 32 bits.
      const auto position = [&](std::string_view name) {
        // For example, a stored 30 reads as 30 and a stored 65535 reads as -1; FormDestroy writes
        // the same int16_t value, so a position round-trips.
        return static_cast<int16_t>(reader.ReadInteger(name, 0) & 0xFFFF);
      };
      OverTimeUpDown->SetPosition(position(model::kOverTimeValue));
      TardinessUpDown->SetPosition(position(model::kTardinessValue));
      SmokeTimeUpDown->SetPosition(position(model::kSmokeTimeValue));
      // A missing date value falls back to today.
      DateFrom->setDate(ToQDate(reader.ReadDateTime(model::kDateFromValue, platform::Today())));
      DateOn->setDate(ToQDate(reader.ReadDateTime(model::kDateOnValue, platform::Today())));
    }
    // Every parameter takes its default when the key or the value is missing.
    params_->LoadFromRegistry(reader);
    if (opened) {
      QFont f = font();
      f.setFamily(ToQt(model::GetInterfaceFontName(reader)));
      setFont(f);
    }

    // Both depend on what was just loaded: the absences method decides the smoke-time row, and the
    // font decides the panel's width.
    ShowSmokeTimeControls(params_->GetSoftAbsencesMethod());
    FitExpandedPanelWidth();

    // Checked once per run; a spreadsheet application installed later is not seen until the next
    // start.
    params_->SetExcelInstalled(IsSpreadsheetApplicationInstalled());
    // The connect action is enabled only while disconnected, so actions are brought up to date
    // first; a disabled QAction ignores trigger().
    if (params_->GetAutoConnect()) {
      UpdateActions();
      ActionConnectToServer->trigger();
    }
  } catch (const std::exception& e) {
    // The window still opens with what was read; the settings are written back at the end.
    AddProtocolMessage(mkError, e.what());
  }
  // Runs even after an exception, so the people list's icon size always matches the loaded
  // parameter.
  ApplyShowPeopleStatus(params_->GetShowPeopleStatus());
}

// Widens the expanded panel to fit the controls' minimum sizes under the current font; it never
// narrows it below the current expanded width.
void TFormZentrixMain::FitExpandedPanelWidth() {
  // The panel's 215 pixels were laid out for a small 8-point font; a larger interface font widens
  // it, so that its labels stand clear of their fields and every report kind reads whole.
  ReportType->setMinimumWidth(ReportType->sizeHint().width());
  // For example, with frame width 1 and a tab widget needing 220 pixels: 220 plus the sub-panel's
  // 2 and 2 gives 224, plus the 13-pixel grip, the panel's 1 and 1 and twice the frame gives 241,
  // above 215, so the expanded width becomes 241 and the sub-panel width 226.
  const QMargins margins = LeftPanel->layout()->contentsMargins();
  const QMargins subMargins = LeftSubPanel->layout()->contentsMargins();
  const int sub =
      std::max(Params->minimumSizeHint().width(), RunButton->minimumSizeHint().width()) +
      subMargins.left() + subMargins.right();
  const int needed = sub + RightSubPanel->width() + margins.left() + margins.right() +
                     2 * LeftPanel->frameWidth();
  if (needed <= ExpandedPanelWidth) return;
  const bool expanded = !IsPanelCollapsed();
  // The collapsed state is read before the widths change, so a collapsed panel stays collapsed and
  // only takes the new width when expanded later.
  ExpandedPanelWidth = needed;
  ExpandedSubPanelWidth = ExpandedPanelWidth - kSubPanelMargin;
  if (expanded) SetLeftPanelWidth(ExpandedPanelWidth);
}

// Uses the window's current size, shrunk to the primary screen's free area, centred there; without
// a primary screen it stays at the origin.
QRect TFormZentrixMain::CentredBounds() const {
  QRect bounds(QPoint(0, 0), size());
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    bounds.setSize(bounds.size().boundedTo(area.size()));
    bounds.moveCenter(area.center());
  }
  return bounds;
}

// The stored left and top are those of the window's frame, title bar included, so that a window
// at the top of the screen keeps its title bar on it; width and height are those of its inside.
void TFormZentrixMain::RestoreBounds(const QRect& stored) {
  // The size first grows to the window's minimum, then shrinks to the screen area; the area bound
  // comes second so that the clamps below always have a valid range.
  QRect bounds = stored;
  bounds.setSize(bounds.size().expandedTo(minimumSize()));
  // Bounds from another screen layout (a monitor removed) must not put the window out of
  // reach: it is kept within the screen it lies on, or the primary screen.
  QScreen* screen = QGuiApplication::screenAt(bounds.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (screen) {
    const QRect area = screen->availableGeometry();
    bounds.setSize(bounds.size().boundedTo(area.size()));
    // For example, on a free area from 0 to 1919 wide, an 800-pixel window stored at left 1500 is
    // moved to 1120, the furthest left that keeps its right edge on the screen.
    bounds.moveLeft(std::clamp(bounds.left(), area.left(), area.right() - bounds.width() + 1));
    bounds.moveTop(std::clamp(bounds.top(), area.top(), area.bottom() - bounds.height() + 1));
  }
  // resize sets the inside size while move places the frame, matching how the values are stored.
  resize(bounds.size());
  move(bounds.topLeft());
}

// Pulls the whole frame, title bar and borders included, back onto the current screen after it is
// first shown; states that the desktop manages are left alone.
void TFormZentrixMain::KeepFrameOnScreen() {
  if (isMaximized() || isMinimized() || isFullScreen()) return;
  QScreen* s = screen();
  if (!s) return;
  const QRect area = s->availableGeometry();
  QRect frame = frameGeometry();
  if (area.contains(frame)) return;
  // The frame's own width and height beside the inside, as the desktop draws it.
  const QSize margins = frame.size() - size();
  // The inside shrinks so that inside plus frame fits the area, but never below the minimum size.
  const QSize inside = size().boundedTo(area.size() - margins).expandedTo(minimumSize());
  if (inside != size()) resize(inside);
  frame.setSize(inside + margins);
  // The same clamp as in RestoreBounds, applied to the frame rectangle instead of the stored one.
  frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() - frame.width() + 1));
  frame.moveTop(std::clamp(frame.top(), area.top(), area.bottom() - frame.height() + 1));
  move(frame.topLeft());
}

// ---------------------------------------------------------------------------------------------
// First showing, closing, destruction

void TFormZentrixMain::showEvent(QShowEvent* event) {
  // The base handler runs first; FormShow runs only on the first showing, not on restoring from
  // minimised.
  QMainWindow::showEvent(event);
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
}

void TFormZentrixMain::FormShow() {
  // Lets pending events run so the window is framed and laid out before its frame is measured.
  QCoreApplication::processEvents();
  // Now that the desktop has framed the window, all of the frame goes on the screen.
  KeepFrameOnScreen();
  // From here the domain's long operations report through this window's status bar; the destructor
  // removes the pointer again.
  Domain().CurrentProgressBar = &statusProgress_;

  platform::SettingsStore store(platform::SettingsStore::PathForKey(
      platform::SettingsStore::DefaultConfigRoot(), model::kSettingsKey));
  // Only a file that was loaded but lacks the flag counts as an upgrade; a missing or unreadable
  // file does not show the version history.
  if (store.Load() == platform::SettingsStore::LoadResult::Loaded &&
      !store.ValueExists(model::kNotFirstRunValue)) {
    // Settings of an earlier version (not a file that could not be read): say once what is new.
    store.WriteBool(model::kNotFirstRunValue, true);
    // The flag is saved at once so the history shows only once, even if the program later ends
    // without saving.
    store.Save();
    ShowHelp(kHelpShowTopic, std::string(res::kHelpVersionHistory), this);
  }

  std::vector<TPendingMessage> pending;
  // Swapped out before replay: AddProtocolMessage now sees this window as the main form, so the
  // replayed messages go to the protocol window and none are queued again.
  pending.swap(PendingMessages);
  for (const auto& m : pending) AddProtocolMessage(m.Kind, m.Text);

  // The warning goes to the protocol and, once the event loop runs again, into a message box over
  // the window.
  if (!settingsWarning_.empty()) {
    AddProtocolMessage(mkWarning, settingsWarning_);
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

// A running client is deactivated before closing, with a status text while its connections close.
void TFormZentrixMain::ExitProgExecute() {
  if (qclient_->Active()) {
    ShowStatusText(std::string(res::kClosingConnections));
    qclient_->SetActive(false);
  }
  // Goes through closeEvent, which can still refuse while a connection is being made.
  close();
}

void TFormZentrixMain::closeEvent(QCloseEvent* event) {
  // The sequence still holds the window's lists and the client; it must end first.
  if (connecting_) {
    // Closing is refused outright while connecting; the user has to close again later.
    event->ignore();
    return;
  }
  // Deactivated here as well, so a close by any route stops the client before the window goes.
  qclient_->SetActive(false);
  QMainWindow::closeEvent(event);
}

TFormZentrixMain::~TFormZentrixMain() {
  // Settings are written while every widget still holds its value.
  FormDestroy();
  // The widgets go after this body, when the members are gone: nothing may call back in then.
  if (auto* loop = QAbstractEventDispatcher::instance()) disconnect(loop, nullptr, this, nullptr);
  disconnect(MdiArea, nullptr, this, nullptr);
  for (QMdiSubWindow* child : childWindows_) disconnect(child, nullptr, this, nullptr);
  for (QMdiSubWindow* child : MdiArea->subWindowList()) disconnect(child, nullptr, this, nullptr);
  childWindows_.clear();
  // The global main-form and progress-bar pointers are cleared only if they still point here.
  if (MainForm() == this) SetMainForm(nullptr);
  if (Domain().CurrentProgressBar == &statusProgress_) Domain().CurrentProgressBar = nullptr;
  // The command and event objects are detached before the client they use is released.
  qdbCommand_.SetQClient(nullptr);
  qdbEvent_.SetQClient(nullptr);
  qclient_.reset();
}

// Writes window bounds, thresholds, period, report type and parameters back to the settings;
// nothing is written while a restricted operator is logged in.
void TFormZentrixMain::FormDestroy() {
  const auto& operatorInfo = params_->GetSecurityInfo();
  if (operatorInfo && operatorInfo->Restricted) return;

  platform::SettingsStore store(platform::SettingsStore::PathForKey(
      platform::SettingsStore::DefaultConfigRoot(), model::kSettingsKey));
  // The file is loaded first so values written here are merged into it rather than replacing it.
  store.Load();  // values this window does not own (the interface font, ...) stay
  ActiveChildForm = nullptr;

  // Left and top of the frame (see RestoreBounds), width and height of the inside.
  const bool normal = !isMaximized() && !isMinimized();
  // For a maximised or minimised window the normal geometry is stored, so the next start opens in
  // the normal place.
  const QRect g = normal ? geometry() : normalGeometry();
  // The frame offset is the inside's top-left minus the frame's; for example, pos (100,70) and
  // inside (108,100) give an offset of (8,30), so a normal inside at (200,230) is stored as a
  // frame at (192,200).
  const QPoint frame = g.topLeft() - (geometry().topLeft() - pos());
  store.WriteNumber(model::kWindowLeftValue, frame.x());
  store.WriteNumber(model::kWindowTopValue, frame.y());
  store.WriteNumber(model::kWindowHeightValue, g.height());
  store.WriteNumber(model::kWindowWidthValue, g.width());
  // Positions are narrowed to 16 bits, matching how ReadSettings reads them back.
  store.WriteNumber(model::kOverTimeValue, static_cast<int16_t>(OverTimeUpDown->Position()));
  store.WriteNumber(model::kTardinessValue, static_cast<int16_t>(TardinessUpDown->Position()));
  store.WriteNumber(model::kSmokeTimeValue, static_cast<int16_t>(SmokeTimeUpDown->Position()));
  store.WriteDateTime(model::kDateFromValue, FromQDate(DateFrom->date()));
  store.WriteDateTime(model::kDateOnValue, FromQDate(DateOn->date()));
  store.WriteNumber(model::kReportTypeValue, ReportType->currentIndex());
  params_->SaveToRegistry(store);
  // Save failures are not reported, so settings can be lost without a message.
  store.Save();  // a store that cannot be written keeps nothing, silently
}

void TFormZentrixMain::AboutExecute() {
  TDialogAbout about(this);
  about.exec();
}

// ---------------------------------------------------------------------------------------------
// Actions

void TFormZentrixMain::UpdateActions() {
  // Connect and disconnect are mutually exclusive, following the connected flag of the parameters.
  const bool connected = params_->GetConnected();
  ActionConnectToServer->setEnabled(!connected);
  ActionDisconnectFromServer->setEnabled(connected);
  // Exports need an active child that offers data; Excel export additionally needs a spreadsheet
  // application found at start.
  const bool data = ActiveChildOffersData();
  ActionExportToText->setEnabled(data);
  ActionExportToHTML->setEnabled(data);
  ActionExportToExcel->setEnabled(data && params_->GetExcelInstalled());

  const bool anyChild = !MdiArea->subWindowList().isEmpty();
  for (QAction* a : {ActionWindowArrange, ActionWindowCascade, ActionWindowMinimizeAll,
                     ActionWindowTileHorizontal, ActionWindowTileVertical})
    a->setEnabled(anyChild);
  // Close depends on an active child, while the layout actions need only some child, active or
  // not.
  ActionWindowClose->setEnabled(MdiArea->activeSubWindow() != nullptr);

  // Next and the window list need at least two tracked children; next also needs a known active
  // one.
  ActionNextWindow->setEnabled(ActiveChildForm && childWindows_.size() > 1);
  ActionWindowList->setEnabled(childWindows_.size() >= 2);
  // The panel can only be toggled while the client is connected.
  ActionHideShowParams->setEnabled(qclient_->Connected());
}

bool TFormZentrixMain::ActiveChildOffersData() const {
  // Report windows hand their table to the export filters; the reasons and protocol windows
  // have none.
  return dynamic_cast<const reports::IDataInterface*>(ActiveChildForm.data()) != nullptr;
}

// Sounds play only when the sound alerts option is on; an index outside the registered events is
// ignored.
void TFormZentrixMain::PlaySoundEvent(int index) {
  if (!params_->GetSoundableAlerts()) return;
  if (index >= 0 && index < soundEvents_->Count()) soundEvents_->Items(index).Play();
}

// Leaves maximised or minimised state first, then centres a 550 by 450 window on the whole screen
// geometry; for example, a 1920 by 1080 screen at the origin puts it at (685, 315).
void TFormZentrixMain::DefaultHandler() {
  showNormal();
  resize(550, 450);
  if (QScreen* s = screen()) {
    const QRect area = s->geometry();
    move(area.width() / 2 - 275 + area.x(), area.height() / 2 - 225 + area.y());
  }
}

// ---------------------------------------------------------------------------------------------
// Child windows

void TFormZentrixMain::AddChildWindow(QMdiSubWindow* window) {
  // A null window or one already tracked is ignored, so repeated calls do not add duplicates or
  // extra connections.
  if (!window || childWindows_.contains(window)) return;
  if (window->mdiArea() != MdiArea) MdiArea->addSubWindow(window);
  // The child's own menu must not take the frame's window shortcuts (Ctrl+W, Ctrl+F4).
  if (QMenu* menu = window->systemMenu())
    for (QAction* a : menu->actions()) a->setShortcuts({});
  childWindows_.append(window);
  // A child destroyed without going through ChildWindowClosed still leaves the list and refreshes
  // the actions.
  connect(window, &QObject::destroyed, this, [this, window] {
    childWindows_.removeAll(window);
    UpdateActions();
  });
  UpdateActions();
}

// Drops a closing child from the list, forgets it as active or protocol window, and reopens the
// panel when the last child closes while connected.
void TFormZentrixMain::ChildWindowClosed(QMdiSubWindow* window) {
  // The destroyed handler from AddChildWindow is disconnected so it does not run again for this
  // window.
  disconnect(window, &QObject::destroyed, this, nullptr);
  childWindows_.removeAll(window);
  if (window == ProtocolForm.data()) ProtocolForm = nullptr;
  ActiveChildForm = nullptr;
  // Only while connected, with no children left and the panel collapsed, does the panel come back.
  if (qclient_->Connected() && childWindows_.isEmpty() && IsPanelCollapsed())
    HideRestorePanelButtonClick();
  UpdateActions();
}

// Activates the child after the active one in childWindows_ order, wrapping at the end; for three
// children with the third active, the first comes next.
void TFormZentrixMain::ActionNextWindowExecute() {
  if (childWindows_.isEmpty()) return;
  // When ActiveChildForm is not in the list, indexOf gives -1 and the first child is chosen.
  const int i = childWindows_.indexOf(ActiveChildForm.data());
  QMdiSubWindow* next = childWindows_.at(i + 1 < childWindows_.size() ? i + 1 : 0);
  MdiArea->setActiveSubWindow(next);
  next->raise();
}

void TFormZentrixMain::WindowListExecute() {
  TDialogWindowList dialog(this);
  for (QMdiSubWindow* w : childWindows_) dialog.AddWindow(w->windowIcon(), w->windowTitle());
  // The dialog also receives the live list of children.
  dialog.ChildWindows = &childWindows_;
  if (dialog.exec() == QDialog::Accepted) {
    const int index = dialog.SelectedIndex();
    // The selected index is checked against the list, which may have shrunk while the dialog was
    // open.
    if (index >= 0 && index < childWindows_.size()) {
      QMdiSubWindow* w = childWindows_.at(index);
      if (w->isMinimized()) w->showNormal();
      MdiArea->setActiveSubWindow(w);
    }
  }
}

// Rebuilds the numbered list of children at the end of the Window menu each time it opens.
void TFormZentrixMain::UpdateWindowMenu() {
  for (QAction* a : windowListActions_) {
    WindowMenu->removeAction(a);
    // The old entries are removed at once but deleted later, as the menu is being shown when this
    // runs.
    a->deleteLater();
  }
  windowListActions_.clear();
  const auto windows = MdiArea->subWindowList();
  if (windows.isEmpty()) return;
  windowListActions_.append(WindowMenu->addSeparator());
  int n = 0;
  for (QMdiSubWindow* w : windows) {
    // Entries are numbered from 1 with an ampersand, so "&1 Report" can be chosen by pressing 1;
    // the active child carries a check mark.
    QAction* a = WindowMenu->addAction(QStringLiteral("&%1 %2").arg(++n).arg(w->windowTitle()));
    a->setCheckable(true);
    a->setChecked(w == MdiArea->activeSubWindow());
    connect(a, &QAction::triggered, this, [this, w] {
      if (w->isMinimized()) w->showNormal();
      MdiArea->setActiveSubWindow(w);
    });
    windowListActions_.append(a);
  }
}

// Places minimised children side by side along the bottom of the MDI area in list order; normal
// windows do not move.
void TFormZentrixMain::ArrangeIcons() {
  // Minimised windows line up along the bottom of the area, left to right.
  int x = 0;
  // Each icon's top is the viewport height minus its own height, so icons of different height
  // share a bottom line.
  const int bottom = MdiArea->viewport()->height();
  for (QMdiSubWindow* w : MdiArea->subWindowList()) {
    if (!w->isMinimized()) continue;
    w->move(x, bottom - w->height());
    x += w->width();
  }
}

// Splits the viewport evenly between all non-minimised children, stacked top to bottom when
// horizontal is true, side by side otherwise.
void TFormZentrixMain::TileWindows(bool horizontal) {
  QList<QMdiSubWindow*> windows;
  for (QMdiSubWindow* w : MdiArea->subWindowList())
    if (!w->isMinimized()) windows.append(w);
  if (windows.isEmpty()) return;
  const QRect area = MdiArea->viewport()->rect();
  const int n = static_cast<int>(windows.size());
  for (int i = 0; i < n; ++i) {
    QMdiSubWindow* w = windows.at(i);
    if (w->isMaximized()) w->showNormal();
    if (horizontal) {
      // For example, a 500-pixel viewport and three windows give heights 166, 166 and 168 at tops
      // 0, 166 and 332; the last window takes the rounding remainder.
      const int h = area.height() / n;
      w->setGeometry(0, i * h, area.width(), i == n - 1 ? area.height() - i * h : h);
    } else {
      const int wd = area.width() / n;
      w->setGeometry(i * wd, 0, i == n - 1 ? area.width() - i * wd : wd, area.height());
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Protocol

void TFormZentrixMain::AddProtocolMessage(uint8_t kind, const std::string& text) {
  // Messages below the level set in the parameters are dropped before anything else.
  if (kind < params_->GetMessagesLevel()) return;
  // Until this window is registered as the main form the messages wait; FormShow replays them.
  if (MainForm() != this) {
    PendingMessages.push_back({kind, text});
    return;
  }
  // The protocol window is created on the first message that gets through, placed along the
  // bottom, and tracked like any other child.
  if (!ProtocolForm) {
    ProtocolForm = new TFormProtocol;
    MdiArea->addSubWindow(ProtocolForm);
    PlaceProtocolWindow();
    ProtocolForm->show();
    AddChildWindow(ProtocolForm);
  }
  ProtocolForm->AddMessage(kind, text);
}

// Puts the protocol window as a 150-pixel strip across the bottom of the MDI viewport, leaving
// maximised or minimised state first.
void TFormZentrixMain::PlaceProtocolWindow() {
  if (!ProtocolForm) return;
  constexpr int kHeight = 150;
  // Along the bottom of the MDI area, beside the parameter panel.
  const QSize area = MdiArea->viewport()->size();
  if (ProtocolForm->isMaximized() || ProtocolForm->isMinimized()) ProtocolForm->showNormal();
  // A viewport shorter than 150 pixels puts the strip at the top rather than above it.
  ProtocolForm->setGeometry(0, std::max(0, area.height() - kHeight), area.width(), kHeight);
}

// ---------------------------------------------------------------------------------------------
// The parameter panel

int TFormZentrixMain::LeftPanelWidth() const { return LeftPanel->maximumWidth(); }

// The fixed width is also what LeftPanelWidth reads back as the maximum width; at the collapsed
// width only the grip remains visible.
void TFormZentrixMain::SetLeftPanelWidth(int width) {
  LeftPanel->setFixedWidth(width);
  LeftSubPanel->setVisible(width > kCollapsedPanelWidth);
}

// Four pictures: a show or hide arrow depending on the panel state, each in a plain and a
// highlighted form for hovering.
void TFormZentrixMain::SetGripPicture(bool selected) {
  const bool collapsed = IsPanelCollapsed();
  const char* name =
      collapsed ? (selected ? "SHOW_SELECTED" : "SHOW") : (selected ? "HIDE_SELECTED" : "HIDE");
  HideShowPanelImage->setPixmap(ResourceBitmap(name));
}

// Enables or disables the whole grip strip together with its picture and resets the picture.
void TFormZentrixMain::SetGripEnabled(bool enabled) {
  RightSubPanel->setEnabled(enabled);
  HideShowPanelImage->setEnabled(enabled);
  SetGripPicture(false);
}

// Widens to the remembered expanded width, shows the controls and switches the toggle action's
// icon to hide.
void TFormZentrixMain::ExpandPanel() {
  SetLeftPanelWidth(ExpandedPanelWidth);
  Params->setVisible(true);
  ReportType->setVisible(true);
  RunButton->setVisible(true);
  SetGripPicture(false);
  ActionHideShowParams->setIcon(ImageListIcon(img::kPanelHide));
}

// The controls are hidden before the width shrinks; the reverse order of ExpandPanel.
void TFormZentrixMain::CollapsePanel() {
  Params->setVisible(false);
  ReportType->setVisible(false);
  RunButton->setVisible(false);
  SetLeftPanelWidth(kCollapsedPanelWidth);
  SetGripPicture(false);
  ActionHideShowParams->setIcon(ImageListIcon(img::kPanelShow));
}

// Toggles by width: any width above the collapsed one counts as expanded.
void TFormZentrixMain::HideShowBarExecute() {
  if (IsPanelCollapsed())
    ExpandPanel();
  else
    CollapsePanel();
}

// Actions are brought up to date first because the toggle action is enabled only while connected,
// and a disabled action ignores trigger().
void TFormZentrixMain::HideRestorePanelButtonClick() {
  UpdateActions();
  ActionHideShowParams->trigger();
}

// Opens the panel if needed and puts the focus on the first control of the current page.
void TFormZentrixMain::ShowParamsPanel() {
  if (IsPanelCollapsed()) HideRestorePanelButtonClick();
  if (QWidget* page = Params->currentWidget()) {
    page->setFocus(Qt::OtherFocusReason);
    // The first widget in the focus chain after the page gets the focus only when it lies inside
    // that page.
    if (QWidget* first = page->nextInFocusChain(); first && page->isAncestorOf(first))
      first->setFocus(Qt::TabFocusReason);
  }
}

// Remembers where the press happened and grabs the mouse, so moves and the release still reach the
// grip when the pointer leaves it.
void TFormZentrixMain::GripMouseDown(const QPoint& globalPos) {
  gripAnchorX_ = globalPos.x();
  GripPressed = true;
  GripDragged = false;
  RightSubPanel->grabMouse();
}

void TFormZentrixMain::GripMouseMove(const QPoint& globalPos) {
  if (!GripPressed) return;
  const int dx = globalPos.x() - gripAnchorX_;
  // A move counts as a drag only beyond kGripDragThreshold pixels from the press; smaller
  // movements still count as a click on release.
  if (!GripDragged && std::abs(dx) > kGripDragThreshold) {
    GripDragged = true;
    QApplication::setOverrideCursor(Qt::SplitHCursor);
  }
  if (!GripDragged) return;
  Params->setVisible(true);
  ReportType->setVisible(true);
  RunButton->setVisible(true);
  ActionHideShowParams->setIcon(ImageListIcon(img::kPanelHide));
  // The panel stays wider than the collapsed grip and no wider than half the window.
  const int from = LeftPanelWidth();
  // For example, in a 1000-pixel window a 215-pixel panel dragged 400 pixels stops at 500, half
  // the window.
  const int to = std::clamp(from + dx, kCollapsedPanelWidth + 1,
                            std::max(kCollapsedPanelWidth + 1, width() / 2));
  SetLeftPanelWidth(to);
  HideShowPanelImage->setPixmap(ResourceBitmap("HIDE"));
  // The grip follows the pointer only as far as the panel could go.
  gripAnchorX_ += to - from;
}

// Ending a drag keeps the dragged width as the new expanded width; a press without a drag toggles
// the panel instead.
void TFormZentrixMain::GripMouseUp() {
  if (!GripPressed) return;
  if (GripDragged) {
    ExpandedPanelWidth = LeftPanelWidth();
    ExpandedSubPanelWidth = ExpandedPanelWidth - kSubPanelMargin;
    SetGripPicture(false);
  } else {
    HideShowBarExecute();
  }
  // The split cursor was set only when the drag began, so it is restored only then.
  if (GripDragged) QApplication::restoreOverrideCursor();
  GripPressed = false;
  GripDragged = false;
  RightSubPanel->releaseMouse();
}

// Fills the report kinds in the order of res::kReportTypes, each item carrying its kind as data.
void TFormZentrixMain::FillReportTypes() {
  ReportType->clear();
  for (const auto& type : res::kReportTypes)
    ReportType->addItem(ReportKindIcon(type.Kind), ToQt(type.Caption), type.Kind);
  ReportType->setCurrentIndex(0);
}

int TFormZentrixMain::SelectedReportKind() const {
  // The kind comes from the item's data, not from its position, and is -1 when nothing is
  // selected.
  return ReportType->currentIndex() < 0 ? -1 : ReportType->currentData().toInt();
}

// Item 0 is "all departments", so combo index i corresponds to departments_[i - 1]; signals are
// blocked so the refill does not rebuild the people list.
void TFormZentrixMain::FillDepartments(const std::vector<TDepartmentItem>& departments) {
  const QSignalBlocker block(DeptsList);
  DeptsList->clear();
  departments_.clear();
  DeptsList->addItem(ToQt(res::kAllDepartments));
  for (const auto& d : departments) {
    departments_.push_back(d.Info);
    DeptsList->addItem(ToQt(d.Name));
  }
  DeptsList->setCurrentIndex(0);
}

const model::TDivisionInfo* TFormZentrixMain::SelectedDivision() const {
  const int index = DeptsList->currentIndex();
  // Index 0, no selection, or an index beyond the stored list all give null, which DeptsListChange
  // treats as all departments.
  if (index <= 0 || index > static_cast<int>(departments_.size())) return nullptr;
  return &departments_[static_cast<size_t>(index - 1)];
}

// Rebuilds the people list from Domain().Employees for the chosen department; every employee
// starts unchecked.
void TFormZentrixMain::DeptsListChange() {
  PeoplesList->setUpdatesEnabled(false);
  try {
    PeoplesList->clear();
    const bool all = DeptsList->currentIndex() <= 0;
    const model::TDivisionInfo* division = SelectedDivision();
    const model::TEmployeeList& employees = Domain().Employees;
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < employees.Count(); ++i) {
      const model::TEmployee& e = employees.Items(i);
      if (!all && division && division->ID != e.Section) continue;
      auto* item = new QTreeWidgetItem(QStringList{QString::number(e.TabNumber), QString()});
      // The item stores its index in Domain().Employees; PeopleSelection, the names refresh and
      // the employee card all look the employee up by it.
      item->setData(0, Qt::UserRole, i);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(0, Qt::Unchecked);
      ShowPeopleName(item, e, params_->GetFullFIO());
      items.append(item);
    }
    // Items are collected first and added in one call, with updates disabled, to avoid repainting
    // per employee.
    PeoplesList->addTopLevelItems(items);
    FitPeopleColumns();
    PeoplesCount->setText(
        ToQt(platform::Format(res::kPeoplesCount, {PeoplesList->topLevelItemCount()})));
  } catch (const std::exception& e) {
    ShowUnexpectedErrorBox(this, std::string(res::kOperationDeptChange),
                           std::string(res::kMainWindowName), e.what());
  }
  // Updates are turned back on after the catch, so an exception does not leave the list frozen.
  PeoplesList->setUpdatesEnabled(true);
}

// Writes the short or full name into column 1 and sets the same tip on both columns.
void TFormZentrixMain::ShowPeopleName(QTreeWidgetItem* item, const model::TEmployee& e,
                                      bool fullNames) const {
  const std::string& name = fullNames ? e.FullFIO : e.FIO;
  item->setText(1, ToQt(name));
  // With every department listed the tip says where the employee works.
  QString tip;
  // In a single department's view the tip is empty, which also clears a tip left from the
  // all-departments view.
  if (DeptsList->currentIndex() <= 0)
    tip = ToQt(platform::Format(res::kPeopleTip, {name, e.DepName, e.Company}));
  item->setToolTip(0, tip);
  item->setToolTip(1, tip);
}

// For example, with a 300-pixel viewport and a 55-pixel first column, a 180-pixel name column
// widens to 245, while a 400-pixel one stays as is and scrolls.
void TFormZentrixMain::FitPeopleColumns() {
  // The check box with the longest tab number, and the longest name: a name column wider than
  // the list scrolls sideways rather than cutting names short; a narrower one fills the list.
  PeoplesList->resizeColumnToContents(0);
  PeoplesList->resizeColumnToContents(1);
  const int rest = PeoplesList->viewport()->width() - PeoplesList->columnWidth(0);
  if (PeoplesList->columnWidth(1) < rest) PeoplesList->setColumnWidth(1, rest);
}

// The smoke-time row is visible only for the absences method numbered kSmokeBreakMethod; any other
// value hides all four of its widgets.
void TFormZentrixMain::ShowSmokeTimeControls(int32_t softAbsencesMethod) {
  constexpr int32_t kSmokeBreakMethod = 2;
  const bool show = softAbsencesMethod == kSmokeBreakMethod;
  for (QWidget* w : std::initializer_list<QWidget*>{SmokeTime, SmokeTimeLabel, SmokeTimeUpDown,
                                                    SmokeTimeMinuteLabel})
    w->setVisible(show);
}

QDate TFormZentrixMain::Today() { return ToQDate(platform::Today()); }

// One entry per listed employee, in list order: its check state and its index in
// Domain().Employees.
std::vector<model::TSelectionItem> TFormZentrixMain::PeopleSelection() const {
  std::vector<model::TSelectionItem> items;
  for (int i = 0; i < PeoplesList->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = PeoplesList->topLevelItem(i);
    items.push_back({item->checkState(0) == Qt::Checked, item->data(0, Qt::UserRole).toInt()});
  }
  return items;
}

void TFormZentrixMain::ApplyShowPeopleStatus(bool show) {
  // A zero icon size hides the status icons without removing them from the items.
  PeoplesList->setIconSize(show ? QSize(16, 16) : QSize(0, 0));
  PeoplesList->viewport()->update();
}

void TFormZentrixMain::PopupEmployeeContext(const QPoint& viewportPos) {
  // Only over an employee: a click on empty space shows nothing.
  if (!PeoplesList->itemAt(viewportPos)) return;
  EmployeeContext->popup(PeoplesList->viewport()->mapToGlobal(viewportPos));
}

void TFormZentrixMain::ActionEmployeeInfoExecute() {
  const auto selected = PeoplesList->selectedItems();
  if (selected.isEmpty()) return;
  try {
    // The card gets the employee found through the index stored in the first selected item.
    const int index = selected.first()->data(0, Qt::UserRole).toInt();
    TDialogEmployeeInfo card(this, &Domain().Employees.Items(index));
    card.exec();
  } catch (const std::exception& e) {
    ShowErrorBox(this, e.what());
  }
}

// Incremental search: letters and digits typed in the list gather in the search panel, and the
// first name that starts with them is selected.
bool TFormZentrixMain::PeoplesListKeyPress(QKeyEvent* event) {
  // Any key other than a letter key or Backspace closes the search first; with it closed, a digit
  // key then starts a new search from that digit.
  const int key = event->key();
  if (FindPanel->isVisible() && !IsLetterKey(key) && key != Qt::Key_Backspace) HidePeopleSearch();
  // Key combinations with Control or Alt pass to the list unchanged.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  const QString text = event->text();
  // Backspace shortens the search text when the panel is open and is consumed; with the panel
  // closed the list gets it.
  if (key == Qt::Key_Backspace) {
    if (!FindPanel->isVisible()) return false;
    QString find = FindName->text();
    find.chop(1);
    FindName->setText(find);
    FindName->setCursorPosition(static_cast<int>(find.size()));
    return true;
  }
  // Only one typed letter or digit starts or extends the search; the filter consumes it so the
  // list does not jump on its own.
  if (text.size() != 1 || !text.at(0).isLetterOrNumber()) return false;
  if (FindPanel->isVisible()) {
    FindName->setText(FindName->text() + text);
  } else {
    FindName->setText(text);
    FindPanel->show();
  }
  FindName->setCursorPosition(static_cast<int>(FindName->text().size()));
  return true;
}

// Selects the first name in list order that starts with the search text, ignoring case; with empty
// text the first employee becomes current.
void TFormZentrixMain::FindNameChange() {
  const QString find = FindName->text();
  if (find.isEmpty()) {
    if (PeoplesList->topLevelItemCount() > 0) {
      PeoplesList->setCurrentItem(PeoplesList->topLevelItem(0));
    }
    return;
  }
  const QString wanted = find.toUpper();
  for (int i = 0; i < PeoplesList->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = PeoplesList->topLevelItem(i);
    if (item->text(1).left(find.size()).toUpper() == wanted) {
      PeoplesList->scrollToItem(item);
      PeoplesList->setCurrentItem(item);
      item->setSelected(true);
      return;
    }
  }
  // Nothing starts so: the last character is dropped again.
  QString shorter = find;
  shorter.chop(1);
  FindName->setText(shorter);
  FindName->setCursorPosition(static_cast<int>(shorter.size()));
}

// Hides the search panel and clears its text; signals are blocked so the clearing does not move
// the selection to the first employee.
void TFormZentrixMain::HidePeopleSearch() {
  if (!FindPanel->isVisible()) return;
  FindPanel->hide();
  const QSignalBlocker block(FindName);
  FindName->clear();
}

// Threshold edits take digits only; deleting works with the Delete key and by overtyping.
bool TFormZentrixMain::ThresholdKeyPress(QKeyEvent* event) {
  // Returning true consumes the key; false lets the edit handle it.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  // Delete deletes; Tab and Shift+Tab move between the fields, as in any dialog.
  if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Tab ||
      event->key() == Qt::Key_Backtab)
    return false;
  const QString text = event->text();
  // Keys without text, such as arrows, Home and End, go to the edit.
  if (text.isEmpty()) return false;  // navigation keys
  if (text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9'))
    return false;
  // Backspace yields a control character as text, so it falls into this branch and is dropped.
  return true;  // every other character, backspace included, is dropped
}

// Checks a threshold when its edit loses the focus: empty text becomes the minimum, an in-range
// number stays, anything else shows the range and returns the focus.
void TFormZentrixMain::ThresholdExit(QLineEdit* edit, TUpDown* upDown) {
  if (edit->text().isEmpty()) {
    edit->setText(QString::number(upDown->Min()));
    return;
  }
  // For example, "45" with a maximum of 600 passes quietly; "700", "abc" or "99999999999" show the
  // range box with the text kept.
  const std::optional<int32_t> v = ParseThreshold(edit->text());
  // A text that is no number, or a number too long for 32 bits, is out of range as well.
  if (v && *v >= 0 && *v <= upDown->Max()) return;
  // A negative number is replaced by its absolute value, widened first so negating the smallest
  // 32-bit value cannot overflow; for example "-5" becomes "5", and the box still shows.
  if (v && *v < 0) edit->setText(QString::number(-static_cast<int64_t>(*v)));
  ShowErrorBox(this, platform::Format(res::kThresholdRange, {upDown->Max()}));
  edit->setFocus(Qt::OtherFocusReason);
}

// Only when future reports are not allowed: a date after today shows an error, is set back to
// today and gets the focus again.
void TFormZentrixMain::DateOnExit(QDateEdit* picker) {
  if (params_->GetFutureReport()) return;
  if (picker->date() <= Today()) return;  // a past or present date stays as chosen
  ShowErrorBox(this, std::string(res::kFutureDate));
  picker->setDate(Today());
  picker->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------------------------
// Status bar

void TFormZentrixMain::ShowStatusText(const std::string& text) {
  // The bar is repainted at once, so the text shows even during long work that does not return to
  // the event loop.
  statusPanels_[0]->setText(ToQt(text));
  statusBar()->repaint();
}

// Only slots 1 to 4 can be set here; slot 0 is written through ShowStatusText.
void TFormZentrixMain::SetStatusPanelText(int panel, const std::string& text) {
  if (panel < 1 || panel > 4) return;
  statusPanels_[panel]->setText(ToQt(text));
  StatusBarResize();
}

// Reads any of the five slots; an index outside 0 to 4 gives an empty string.
QString TFormZentrixMain::StatusPanelText(int panel) const {
  return panel >= 0 && panel < 5 ? statusPanels_[panel]->text() : QString();
}

void TFormZentrixMain::StatusBarResize() {
  QStatusBar* bar = statusBar();
  for (int i = 1; i < 5; ++i) {
    QLabel* p = statusPanels_[i];
    const QString text = p->text();
    // Width is the text's advance plus one pixel per character, then frame and 4 pixels of
    // padding: 60 pixels of text in 10 characters with frame width 1 give 76.
    const int width = bar->fontMetrics().horizontalAdvance(text) + static_cast<int>(text.size());
    p->setFixedWidth(width + (text.isEmpty() ? 0 : 2 * p->frameWidth() + 4));
    // Empty panels are hidden and take no width.
    p->setVisible(!text.isEmpty());
  }
  // The progress bar lies over slot 0 from 2 pixels below the bar's top to its bottom.
  if (StatusProgressBar)
    StatusProgressBar->setGeometry(0, 2, statusPanels_[0]->width(), bar->height() - 2);
}

// ---------------------------------------------------------------------------------------------
// Events of the panel's controls

bool TFormZentrixMain::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Focus lost to a popup, such as the calendar or a menu, or to another application does not
  // count as leaving the control, so no check runs then.
  const auto leaving = [event] {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
  };

  // The three threshold edits share one path; the matching up-down is picked by comparing the
  // edit.
  if (watched == OverTime || watched == Tardiness || watched == SmokeTime) {
    auto* edit = static_cast<QLineEdit*>(watched);
    // The key press is consumed when ThresholdKeyPress returns true.
    if (type == QEvent::KeyPress) return ThresholdKeyPress(static_cast<QKeyEvent*>(event));
    if (type == QEvent::FocusOut && leaving()) {
      TUpDown* upDown = edit == OverTime    ? OverTimeUpDown
                        : edit == Tardiness ? TardinessUpDown
                                            : SmokeTimeUpDown;
      // After the focus has moved, so that the box and the refocus do not fight it.
      QMetaObject::invokeMethod(
          this, [this, edit, upDown] { ThresholdExit(edit, upDown); }, Qt::QueuedConnection);
    }
  } else if (watched == DateFrom || watched == DateOn) {
    if (type == QEvent::FocusOut && leaving()) {
      auto* picker = static_cast<QDateEdit*>(watched);
      QMetaObject::invokeMethod(
          this, [this, picker] { DateOnExit(picker); }, Qt::QueuedConnection);
    }
  } else if (watched == PeoplesList) {
    // The search stays open while the list keeps the focus and closes when the focus really leaves
    // it.
    if (type == QEvent::KeyPress) return PeoplesListKeyPress(static_cast<QKeyEvent*>(event));
    if (type == QEvent::FocusOut && leaving()) HidePeopleSearch();
  } else if (watched == RightSubPanel) {
    // All three mouse event types on the grip are consumed, including right-button ones, which are
    // otherwise ignored.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
        type == QEvent::MouseButtonRelease) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // Global positions are used because the panel changes width under the pointer while
      // dragging.
      const QPoint global = mouse->globalPosition().toPoint();
      if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
        GripMouseDown(global);
      else if (type == QEvent::MouseMove)
        GripMouseMove(global);
      else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
        GripMouseUp();
      return true;
    }
  } else if (watched == peoplesViewport_ && type == QEvent::Resize) {
    // The name column is refitted whenever the list's visible area changes size.
    FitPeopleColumns();
  } else if (watched == statusBar() && type == QEvent::Resize) {
    StatusBarResize();
  }
  // Events not consumed above continue to the base class handler.
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace app
