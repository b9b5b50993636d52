#pragma once
// What the tests read of the windows as the user sees them where the program itself never reads
// it: the parameter panel's controls by the names the program's forms give them, the status
// bar's panels, the report window's rights tree and splitter, the server chooser's search, the
// protocol window's lines.
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QString>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdint>
#include <string>

#include "app/common/UpDown.h"
#include "app/dialogs/ServerChooser.h"
#include "app/mainwindow/StatusBar.h"
#include "app/paramspanel/HLImage.h"
#include "app/paramspanel/ParamsPanel.h"
#include "app/protocol/FormLogger.h"
#include "app/protocol/ProtocolLines.h"
#include "app/protocol/ProtocolModel.h"
#include "app/reportwindow/FormAbstractReportFormUnit.h"
#include "bench/WindowControls.h"
#include "qttext/QtText.h"
#include "resources/OptionsStrings.h"

namespace app {

using benchtools::Control;

// ---- The parameter panel's controls that only the tests drive.
inline QTabWidget* Params(const TParamsPanel* p) { return Control<QTabWidget>(p, "Params"); }
inline QWidget* QueryParams(const TParamsPanel* p) { return Control<QWidget>(p, "QueryParams"); }
inline QWidget* Peoples(const TParamsPanel* p) { return Control<QWidget>(p, "Peoples"); }
inline QComboBox* ReportType(const TParamsPanel* p) { return Control<QComboBox>(p, "ReportType"); }
inline QDateEdit* DateFrom(const TParamsPanel* p) { return Control<QDateEdit>(p, "DateFrom"); }
inline QDateEdit* DateOn(const TParamsPanel* p) { return Control<QDateEdit>(p, "DateOn"); }
inline QLineEdit* OverTime(const TParamsPanel* p) { return Control<QLineEdit>(p, "OverTime"); }
inline QLineEdit* Tardiness(const TParamsPanel* p) { return Control<QLineEdit>(p, "Tardiness"); }
inline QTreeWidget* PeoplesList(const TParamsPanel* p) {
  return Control<QTreeWidget>(p, "PeoplesList");
}
inline QFrame* RightSubPanel(const TParamsPanel* p) { return Control<QFrame>(p, "RightSubPanel"); }
inline THLImage* HideShowPanelImage(const TParamsPanel* p) {
  return Control<THLImage>(p, "HideShowPanelImage");
}
inline QLineEdit* SmokeTime(const TParamsPanel* p) { return Control<QLineEdit>(p, "SmokeTime"); }
inline TUpDown* SmokeTimeUpDown(const TParamsPanel* p) {
  return Control<TUpDown>(p, "SmokeTimeUpDown");
}
inline QLabel* SmokeTimeLabel(const TParamsPanel* p) {
  return Control<QLabel>(p, "SmokeTimeLabel");
}
inline QLabel* SmokeTimeMinuteLabel(const TParamsPanel* p) {
  return Control<QLabel>(p, "SmokeTimeMinuteLabel");
}
inline QComboBox* DeptsList(const TParamsPanel* p) { return Control<QComboBox>(p, "DeptsList"); }
inline QLabel* PeoplesCount(const TParamsPanel* p) { return Control<QLabel>(p, "PeoplesCount"); }
inline QToolButton* SelectAllButton(const TParamsPanel* p) {
  return Control<QToolButton>(p, "SelectAllButton");
}
inline QToolButton* DeSelectAllButton(const TParamsPanel* p) {
  return Control<QToolButton>(p, "DeSelectAllButton");
}
inline QToolButton* InvertButton(const TParamsPanel* p) {
  return Control<QToolButton>(p, "InvertButton");
}
inline QWidget* FindPanel(const TParamsPanel* p) { return Control<QWidget>(p, "FindPanel"); }
inline QLineEdit* FindName(const TParamsPanel* p) { return Control<QLineEdit>(p, "FindName"); }

// ---- The status bar: the text a panel shows.
inline QString StatusPanelText(const TMainStatusBar* bar, TMainStatusBar::TPanel panel) {
  return Control<QLabel>(bar, TMainStatusBar::PanelName(panel).toLatin1().constData())->text();
}

// ---- The report window: the tree of the chosen employee's rights beside the grid, and whether
// the splitter between them can be dragged.
inline bool RightsTreeShown(const TAbsractReportForm* form) {
  return !form->RightsTree->isHidden();
}
inline bool SplitterEnabled(const TAbsractReportForm* form) {
  return form->Splitter->handle(1)->isEnabled();
}

// ---- The server chooser: its status line says that the search runs.
inline bool Searching(const TServerChooserDialog& chooser) {
  return chooser.StatusLabel->text() == qttext::ToQt(res::kServerChooserSearching);
}

// ---- The protocol window: every line it keeps, shown yet or not.
inline uint8_t LineKind(const TFormProtocol* protocol, int index) {
  return protocol->Model()->Lines().Kind(static_cast<size_t>(index));
}
inline std::string LineText(const TFormProtocol* protocol, int index) {
  return protocol->Model()->Lines().Text(static_cast<size_t>(index));
}

}  // namespace app
