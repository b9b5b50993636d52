#pragma once
// The program's MDI frame window: menus and actions, the report-parameter panel (a dock that
// collapses to a grip), the status bar and the child windows. It reads the settings when it is
// created and writes them back when it is destroyed. Its parts do the work: the connect sequence
// holds the client connection, the panel its controls, the launcher the report runs, the router
// the protocol, the status bar its panels; the operations below hand over to them.
#include <QList>
#include <QMainWindow>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/AppGlobals.h"

class QDate;
class QDockWidget;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace client {
class TQClient;
class TQDBCommand;
class TQTable;
class TSarvelTCPClientConnectionFactory;
struct TQRecordEvent;
using PQRecordEvent = const TQRecordEvent*;
}  // namespace client
namespace model {
class TProgramParamsUrv;
}
namespace platform {
enum TFieldType : uint8_t;
}
namespace reports {
class TReportKinds;
}

namespace app {

class TChildWindows;
class TConnectSequence;
class TFormProtocol;
class TMainStatusBar;
class TParamsPanel;
class TProtocolRouter;
class TQtDispatcher;
class TQtProgressBar;
class TReportLauncher;
class TSoundEvents;
struct TDepartmentItem;
struct TMainActions;

// Whether an application on this desktop opens spreadsheet (.xlsx) files.
bool IsSpreadsheetApplicationInstalled();

class TFormZentrixMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit TFormZentrixMain(QWidget* parent = nullptr);
  // Writes the settings back unless a restricted operator is logged in.
  ~TFormZentrixMain() override;

  // ---- Protocol: the one sink for its messages (the router's level filter, held back until the
  // window is first shown, then the protocol window, made on first use).
  TProtocolRouter& Protocol() { return *protocol_; }
  // The protocol window, or null while there is none.
  TFormProtocol* ProtocolWindow() const;
  // Lays the protocol window as a strip along the bottom of the MDI area.
  void PlaceProtocolWindow();

  // ---- Connecting (the server's version, the operator login, the reasons table's upgrade and
  // the organisation's lists) and the way back: the connect sequence's.
  void ConnectExecute();
  bool ConnectToServer();
  bool IsServerBuildSupported() const;
  bool IsAuthorizationNeeded();
  bool AuthorizeUser();
  void UpgradeReasonTable();
  void LoadTimeWindows();
  void LoadAccessGroups();
  void LoadAccessZones();
  void LoadDepartments();
  void LoadEmployees();
  void DisconnectExecute();
  void QClientDisConnect();
  void QDBEventEventProc(client::PQRecordEvent event);
  static void SetQueryParam(client::TQTable& table, const std::string& name,
                            const std::string& value, platform::TFieldType type);
  // The connect sequence, with the client it holds.
  TConnectSequence& Connection() { return *connect_; }

  // ---- The parameter panel (the panel's own operations).
  void HideRestorePanelButtonClick();  // runs the hide/show action
  void HideShowBarExecute();
  void ExpandPanel();
  void CollapsePanel();
  bool IsPanelCollapsed() const;
  int LeftPanelWidth() const;
  void SetGripEnabled(bool enabled);
  void FillReportTypes();
  int SelectedReportKind() const;
  void FillDepartments(const std::vector<TDepartmentItem>& departments);
  const model::TDivisionInfo* SelectedDivision() const;
  void DeptsListChange();
  void FitPeopleColumns();
  void ApplyShowPeopleStatus(bool show);
  void ShowSmokeTimeControls(int32_t softAbsencesMethod);
  static QDate Today();
  std::vector<model::TSelectionItem> PeopleSelection() const;

  // The options action: the dialog, then the panel brought in line with the new parameters.
  void OptionsExecute();

  // ---- Status bar.
  void ShowStatusText(const std::string& text);                 // panel 0, repainted at once
  void SetStatusPanelText(int panel, const std::string& text);  // panels 1-4
  QString StatusPanelText(int panel) const;

  // ---- Child windows.
  const QList<QMdiSubWindow*>& ChildWindows() const;
  // Shows the window in the MDI area (when it is not there yet) and appends it to the list.
  void AddChildWindow(QMdiSubWindow* window);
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
  client::TQClient& QClient();
  client::TQDBCommand& QDBCommand();
  client::TSarvelTCPClientConnectionFactory& TCPLink();
  TQtDispatcher& Dispatcher();
  TSoundEvents& SoundEvents() { return *soundEvents_; }
  // The status bar's progress bar as the domain's progress bar.
  TQtProgressBar& StatusProgress();

  // Plays a sound event (0 report ready, 1 error, 2 stopped, 3 link lost) when the option to
  // voice events is on.
  void PlaySoundEvent(int index);
  static constexpr int kSoundReportReady = 0;
  static constexpr int kSoundReportError = 1;
  static constexpr int kSoundReportStopped = 2;
  static constexpr int kSoundLinkLost = 3;

  // ---- Report launch: the run button's report under the progress dialog.
  TReportLauncher& Launcher() { return *launcher_; }

  // Opens the reasons window of the employee selected in the people list, or brings that
  // employee's open window to the front.
  void ActionLegitimateReasonsExecute();

  // ---- Components.
  QMdiArea* MdiArea() const { return mdiArea_; }
  QDockWidget* ReportParamsToolBar() const { return reportParamsToolBar_; }
  TParamsPanel* ParamsPanel() const { return panel_; }
  const TMainActions& Actions() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildParamsDock();
  void BuildMenus();
  void ConnectActions();
  void WireParts();
  // The parameter window may float (connected), or stays docked on the left.
  void SetParamsPanelFloatable(bool floatable);
  // A finished report or reasons window joins the children with its sound; the panel collapses
  // when so configured (mayCollapse: the run made something to look at) and the window is
  // maximised when so configured.
  void TakeInWindow(QMdiSubWindow* window, int sound, bool mayCollapse);
  void FormCreate();
  void ReadSettings();
  void FormShow();
  void FormDestroy();
  // Writes the program parameters, with the window's bounds and the panel's values when
  // wholeWindow; a failure is shown in a box. Nothing is written while a restricted operator is
  // logged in.
  bool WriteSettings(bool wholeWindow);
  void ExitProgExecute();
  void AboutExecute();
  void ActionEmployeeInfoExecute();
  void DefaultHandler();  // the default size and place of the window
  // A child window asks for the parameter panel (F6): a collapsed panel expands, and its page
  // takes the focus.
  void ShowParamsPanel();
  // A child closed (it has left the list): a connected program with no child left re-expands a
  // collapsed panel.
  void ChildWindowClosed();
  bool ActiveChildOffersData() const;

  std::unique_ptr<model::TProgramParamsUrv> params_;
  std::unique_ptr<TSoundEvents> soundEvents_;
  std::unique_ptr<TConnectSequence> connect_;
  std::unique_ptr<TMainActions> actions_;
  std::unique_ptr<TChildWindows> children_;
  std::unique_ptr<TProtocolRouter> protocol_;
  std::unique_ptr<TReportLauncher> launcher_;
  QMdiArea* mdiArea_ = nullptr;
  QDockWidget* reportParamsToolBar_ = nullptr;
  TParamsPanel* panel_ = nullptr;
  TMainStatusBar* statusBar_ = nullptr;
  QMenu* windowMenu_ = nullptr;
  QMenu* employeeContext_ = nullptr;
  bool shown_ = false;
  // Why the stored settings could not be read; said once the window shows.
  std::string settingsWarning_;
};

}  // namespace app
