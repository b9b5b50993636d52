#pragma once
// The program's MDI frame window: menus and actions, the report-parameter panel (a dock that
// collapses to a grip), the status bar and the child windows. It owns the client connection and
// the program parameters, reads the settings when it is created and writes them back when it is
// destroyed.
#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/AppGlobals.h"
#include "app/FormLogger.h"
#include "app/QtDispatcher.h"
#include "app/QtProgress.h"
#include "app/SoundEvents.h"
#include "client/UQClient.h"
#include "client/UQCommand.h"
#include "client/UQTable.h"
#include "client/USarvelTCPConnection.h"
#include "model/DataInterface.h"
#include "model/uparams.h"

class QAction;
class QComboBox;
class QDate;
class QDateEdit;
class QDockWidget;
class QFrame;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace reports {
class TReportKinds;
}

namespace app {

class THLImage;
class TUpDown;

// One entry of the department list: its name and its department.
struct TDepartmentItem {
  std::string Name;
  model::TDivisionInfo Info;
};

// The server as the settings name it: a host (empty: this computer), or "host:port" for a port
// other than the protocol's default.
struct TServerAddress {
  std::string Host;
  uint16_t Port = 0;
};
TServerAddress ParseServerAddress(const std::string& name);

// Whether an application on this desktop opens spreadsheet (.xlsx) files.
bool IsSpreadsheetApplicationInstalled();

class TFormZentrixMain : public QMainWindow,
                         public IProtocolInterface,
                         public IParamsPanelInterface {
  Q_OBJECT
 public:
  static constexpr int kCollapsedPanelWidth = 15;
  static constexpr int kGripDragThreshold = 10;

  explicit TFormZentrixMain(QWidget* parent = nullptr);
  // Writes the settings back unless a restricted operator is logged in.
  ~TFormZentrixMain() override;

  // ---- Protocol: messages below the configured level are dropped; before the main window
  // exists they wait in PendingMessages; the rest go to the protocol window, made on first use.
  void AddMessage(uint8_t kind, const std::string& text) override {
    AddProtocolMessage(kind, text);
  }
  void AddProtocolMessage(uint8_t kind, const std::string& text);
  // The protocol window, or null while there is none.
  TFormProtocol* ProtocolWindow() const { return ProtocolForm; }
  // Lays the protocol window as a strip along the bottom of the MDI area.
  void PlaceProtocolWindow();

  // ---- Connecting (the server's version, the operator login, the reasons table's upgrade and
  // the organisation's lists) and the way back.
  void ConnectExecute();
  // Activates the client and waits for a link; false (after the box) when none comes.
  bool ConnectToServer();
  bool IsServerBuildSupported() const { return ServerBuild >= kRequiredServerBuild; }
  bool IsAuthorizationNeeded();
  // False when the operator gave up the login.
  bool AuthorizeUser();
  void UpgradeReasonTable();
  // The loaders throw when their data cannot be had.
  void LoadTimeWindows();
  void LoadAccessGroups();
  void LoadAccessZones();
  void LoadDepartments();
  void LoadEmployees();
  void DisconnectExecute();
  // The client lost its link, or the program let it go.
  void QClientDisConnect();
  // Server event 10: the database's parameters changed, the connection is closed.
  void QDBEventEventProc(client::PQRecordEvent event);
  // Makes the named parameter an input of the given type and value (names match in any case).
  static void SetQueryParam(client::TQTable& table, const std::string& name,
                            const std::string& value, platform::TFieldType type);
  // The pause between two looks at the client's connected state, and their number.
  std::chrono::milliseconds ConnectPollInterval{200};
  static constexpr int kConnectPolls = 16;
  static constexpr int kRequiredServerBuild = 31;

  // ---- The parameter panel.
  void ShowParamsPanel() override;     // expands a collapsed panel, focuses its page
  void HideRestorePanelButtonClick();  // runs the hide/show action
  void HideShowBarExecute();           // collapses or expands
  void ExpandPanel();
  void CollapsePanel();
  bool IsPanelCollapsed() const { return LeftPanelWidth() != ExpandedPanelWidth; }
  int LeftPanelWidth() const;
  // The grip: enabled when connected; its picture follows the panel.
  void SetGripEnabled(bool enabled);

  void FillReportTypes();
  int SelectedReportKind() const;  // -1 without a selection
  // Fills the department list: item 0 stands for all departments, then one item per entry.
  void FillDepartments(const std::vector<TDepartmentItem>& departments);
  // The department of the selected item; null for all departments.
  const model::TDivisionInfo* SelectedDivision() const;
  void DeptsListChange();  // rebuilds the people list for the chosen department
  // Sizes the people list's columns to the tab numbers and the names it shows.
  void FitPeopleColumns();
  void ApplyShowPeopleStatus(bool show);
  // The smoke-break threshold with its label, up-down and unit: shown exactly when the method of
  // soft absences is the smoke-break method.
  void ShowSmokeTimeControls(int32_t softAbsencesMethod);
  // Today's date by the program's clock.
  static QDate Today();

  // The options action: the dialog, then the panel brought in line with the new parameters.
  void OptionsExecute();
  // The people list's items as the domain's selection entries (check box and employee index).
  std::vector<model::TSelectionItem> PeopleSelection() const;

  // ---- Status bar.
  void ShowStatusText(const std::string& text);                 // panel 0, repainted at once
  void SetStatusPanelText(int panel, const std::string& text);  // panels 1-4
  QString StatusPanelText(int panel) const;

  // ---- Child windows.
  const QList<QMdiSubWindow*>& ChildWindows() const { return childWindows_; }
  // Shows the window in the MDI area (when it is not there yet) and appends it to the list.
  void AddChildWindow(QMdiSubWindow* window);
  // A child closes: it leaves the list, ActiveChildForm is cleared, and a connected program
  // with no child left re-expands a collapsed panel.
  void ChildWindowClosed(QMdiSubWindow* window);
  void ActionNextWindowExecute();
  void WindowListExecute();

  // Actions update their enabled state when the event loop goes idle; this is that update.
  void UpdateActions();

  // ---- Export of the active report window (the filters are in export/).
  void ExportToText1Execute();
  void ActionExportToHTMLExecute();
  void ExportToMSExcel1Execute();

  // ---- What the main window owns.
  model::TProgramParamsUrv& ProgramParams() { return *params_; }
  client::TQClient& QClient() { return *qclient_; }
  client::TQDBCommand& QDBCommand() { return qdbCommand_; }
  client::TSarvelTCPClientConnectionFactory& TCPLink() { return tcpLink_; }
  TQtDispatcher& Dispatcher() { return dispatcher_; }
  TSoundEvents& SoundEvents() { return *soundEvents_; }
  // The status bar's progress bar as the domain's progress bar.
  TQtProgressBar& StatusProgress() { return statusProgress_; }

  // Plays a sound event (0 report ready, 1 error, 2 stopped, 3 link lost) when the option to
  // voice events is on.
  void PlaySoundEvent(int index);
  static constexpr int kSoundReportReady = 0;
  static constexpr int kSoundReportError = 1;
  static constexpr int kSoundReportStopped = 2;

  // ---- Report launch: the run button makes a report of the chosen kind from the panel and runs
  // it under the progress dialog; the handlers take in its window and outcome.
  void RunButtonClick();
  void ReportReady(QMdiSubWindow* window);
  void ReportTerminated(QMdiSubWindow* window);
  // Why the run failed (the report's ErrorText) and its window so far, or null.
  void ReportError(const std::string& text, QMdiSubWindow* window);
  // The kinds the run button makes reports of; null: the program's own.
  reports::TReportKinds* ReportKinds = nullptr;

  // Opens the reasons window of the employee selected in the people list, or brings that
  // employee's open window to the front.
  void ActionLegitimateReasonsExecute();

  // Server identity, filled by the connect sequence.
  uint8_t ServerType = 0, ServerMajor = 0, ServerMinor = 0;
  uint16_t ServerBuild = 0;

  int ExpandedPanelWidth = 215;
  int ExpandedSubPanelWidth = 200;
  bool GripPressed = false;
  bool GripDragged = false;

  // ---- Components (named as the program's forms name them).
  QMdiArea* MdiArea;
  QDockWidget* ReportParamsToolBar;
  QFrame* LeftPanel;
  QWidget* LeftSubPanel;
  QFrame* RightSubPanel;
  THLImage* HideShowPanelImage;
  QTabWidget* Params;
  QWidget* QueryParams;
  QWidget* Peoples;
  QComboBox* ReportType;
  QDateEdit* DateFrom;
  QDateEdit* DateOn;
  QLineEdit* OverTime;
  QLineEdit* Tardiness;
  QLineEdit* SmokeTime;
  TUpDown* OverTimeUpDown;
  TUpDown* TardinessUpDown;
  TUpDown* SmokeTimeUpDown;
  QLabel* SmokeTimeLabel;
  QLabel* SmokeTimeMinuteLabel;
  QComboBox* DeptsList;
  QLabel* PeoplesCount;
  QTreeWidget* PeoplesList;
  QToolButton* SelectAllButton;
  QToolButton* DeSelectAllButton;
  QToolButton* InvertButton;
  QWidget* FindPanel;
  QLineEdit* FindName;
  QPushButton* RunButton;
  QProgressBar* StatusProgressBar;
  QMenu* EmployeeContext;
  QMenu* WindowMenu;

  QAction* ActionOptionDlg;
  QAction* ActionQuitProg;
  QAction* ActionConnectToServer;
  QAction* ActionDisconnectFromServer;
  QAction* ActionExportToExcel;
  QAction* ActionExportToText;
  QAction* ActionExportToHTML;
  QAction* ActionWindowArrange;
  QAction* ActionWindowCascade;
  QAction* ActionWindowClose;
  QAction* ActionWindowMinimizeAll;
  QAction* ActionWindowTileHorizontal;
  QAction* ActionWindowTileVertical;
  QAction* ActionNextWindow;
  QAction* ActionWindowList;
  QAction* ActionHideShowParams;
  QAction* ActionHelpIndex;
  QAction* ActionAbout;
  QAction* ActionEmployeeInfo;
  QAction* ActionLegitimateReasons;
  QAction* ActionDefaultBounds;  // "Размер и положение окна по умолчанию"

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildActions();
  void BuildMenus();
  void BuildParamsPanel();
  void BuildStatusBar();
  void FormCreate();
  void ReadSettings();
  void RestoreBounds(const QRect& bounds);
  // The window's size in the middle of the primary screen.
  QRect CentredBounds() const;
  // Moves (and if need be shrinks) the window so that all of its frame is on its screen.
  void KeepFrameOnScreen();
  void FormShow();
  void FormDestroy();
  void ExitProgExecute();
  void AboutExecute();
  void ActionEmployeeInfoExecute();
  void DefaultHandler();  // the default size and place of the window

  // A people-list item's name column (and its tip) for the employee.
  void ShowPeopleName(QTreeWidgetItem* item, const model::TEmployee& e, bool fullNames) const;
  void SetLeftPanelWidth(int width);
  // Widens the expanded panel when the interface font needs more than its designed width.
  void FitExpandedPanelWidth();
  void SetGripPicture(bool selected);
  void ThresholdExit(QLineEdit* edit, TUpDown* upDown);
  void DateOnExit(QDateEdit* picker);
  bool ThresholdKeyPress(QKeyEvent* event);
  bool PeoplesListKeyPress(QKeyEvent* event);
  void FindNameChange();
  void HidePeopleSearch();
  void PopupEmployeeContext(const QPoint& viewportPos);
  void GripMouseDown(const QPoint& globalPos);
  void GripMouseMove(const QPoint& globalPos);
  void GripMouseUp();
  void StatusBarResize();
  void UpdateWindowMenu();
  void ArrangeIcons();
  void TileWindows(bool horizontal);
  bool ActiveChildOffersData() const;

  TQtDispatcher dispatcher_;
  client::TSarvelTCPClientConnectionFactory tcpLink_;
  std::unique_ptr<client::TQClient> qclient_;
  client::TQDBCommand qdbCommand_;
  client::TQEvent qdbEvent_;
  std::unique_ptr<TSoundEvents> soundEvents_;
  std::unique_ptr<model::TProgramParamsUrv> params_;
  TQtProgressBar statusProgress_{nullptr};
  QList<QMdiSubWindow*> childWindows_;
  QPointer<TFormProtocol> ProtocolForm;
  std::vector<model::TDivisionInfo> departments_;
  QLabel* statusPanels_[5] = {};
  QList<QAction*> windowListActions_;
  QWidget* peoplesViewport_ = nullptr;  // resizing it refits the people list's columns
  int gripAnchorX_ = 0;  // the pointer's screen x that the grip's present edge stands for
  bool shown_ = false;
  bool connecting_ = false;
  // Why the stored settings could not be read; said once the window shows.
  std::string settingsWarning_;
};

}  // namespace app
