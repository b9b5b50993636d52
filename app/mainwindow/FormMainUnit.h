#pragma once
// The program's MDI frame window: it owns its MDI area, the dock of the report-parameter panel
// (which collapses to a grip), the menus and actions, the status bar and its parts, and wires
// them once. It reads the settings when it is created and writes them back when it is destroyed.
// The parts do the work and tell by signals what happened: the connect sequence holds the client
// connection, the panel its controls, the launcher the report runs, the router the protocol, the
// child windows their list; callers and tests talk to the part.
#include <QMainWindow>
#include <memory>
#include <string>

class QDockWidget;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace model {
class IProgressBar;
class TProgramParamsUrv;
}  // namespace model

namespace app {

class TChildWindows;
class TConnectSequence;
class TMainStatusBar;
class TParamsPanel;
class TProtocolRouter;
class TReportLauncher;
class TSoundEvents;
enum TProgramSound : int;
struct TMainActions;

class TFormZentrixMain : public QMainWindow {
  Q_OBJECT
 public:
  // The start-up's progress bar (the splash's) shows the connection that the window's creation
  // makes when the settings ask for one; from the first showing on, the status bar's shows it.
  explicit TFormZentrixMain(QWidget* parent = nullptr,
                            model::IProgressBar* startupProgress = nullptr);
  // Writes the settings back unless a restricted operator is logged in.
  ~TFormZentrixMain() override;

  // ---- The parts.
  TParamsPanel* ParamsPanel() const { return panel_; }
  TMainStatusBar* StatusBar() const { return statusBar_; }
  // The connect sequence, with the client it holds.
  TConnectSequence& Connection() { return *connect_; }
  // The run button's report under the progress dialog.
  TReportLauncher& Launcher() { return *launcher_; }
  // The one sink for protocol messages: the level filter, held back until the window is first
  // shown, then the protocol window, made on first use.
  TProtocolRouter& Protocol() { return *protocol_; }
  // The child windows in the order they joined.
  TChildWindows& Children() { return *children_; }

  // ---- What else the frame owns.
  model::TProgramParamsUrv& ProgramParams() { return *params_; }
  TSoundEvents& SoundEvents() { return *soundEvents_; }
  const TMainActions& Actions() const;
  QMdiArea* MdiArea() const { return mdiArea_; }
  QDockWidget* ReportParamsToolBar() const { return reportParamsToolBar_; }

  // Brings the actions' enabled state in line with the connection, the link and the child
  // windows. The signals that change what it reads run it; a test that sets the parameters
  // behind the frame's back runs it itself.
  void UpdateActions();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildParamsDock();
  void BuildMenus();
  void ConnectActions();
  void WireParts();
  void WireConnection();
  // The parameter window may float (connected), or stays docked on the left.
  void SetParamsPanelFloatable(bool floatable);
  // A finished report or reasons window joins the children with its sound; the panel collapses
  // when so configured (mayCollapse: the run made something to look at) and the window is
  // maximised when so configured. It closes when another operator logs in.
  void TakeInWindow(QMdiSubWindow* window, TProgramSound sound, bool mayCollapse);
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
  // The options dialog, then the panel brought in line with the new parameters.
  void OptionsExecute();
  void ActionEmployeeInfoExecute();
  // Opens the reasons window of the employee selected in the people list, or brings that
  // employee's open window to the front.
  void ActionLegitimateReasonsExecute();
  void DefaultHandler();  // the default size and place of the window
  // Collapses or expands the panel as its hide/show action does, while the link is up.
  void HideRestorePanelButtonClick();
  // A child window asks for the parameter panel (F6): a collapsed panel expands, and its page
  // takes the focus.
  void ShowParamsPanel();
  // A child closed (it has left the list): it is cut off from the connection, and a connected
  // program with no child left re-expands a collapsed panel.
  void ChildWindowClosed(QMdiSubWindow* window);
  bool ActiveChildOffersData() const;
  // Plays the sound event when the option to voice events is on.
  void PlaySoundEvent(TProgramSound sound);

  std::unique_ptr<model::TProgramParamsUrv> params_;
  std::unique_ptr<TSoundEvents> soundEvents_;
  std::unique_ptr<TMainActions> actions_;
  std::unique_ptr<TChildWindows> children_;
  std::unique_ptr<TProtocolRouter> protocol_;
  std::unique_ptr<TConnectSequence> connect_;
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
