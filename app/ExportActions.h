#pragma once
// The main window's export actions: each makes a filter of its format, lets it export the active
// report window with the main window's titles, and frees it. The dialogs and boxes of an export
// come from an export host, which tests replace.
#include <functional>
#include <memory>

#include "export/ExportHost.h"

class QMdiSubWindow;
class QWidget;

namespace app {

// The formats of the three export actions.
enum class TExportFormat { Text, Html, Workbook };

// Exports the child window's table in the format when the window is a report window (one that
// offers its table to the filters); another window, or none, exports nothing. The export's
// dialogs stand over the owner.
void ExportChildWindow(TExportFormat format, QMdiSubWindow* child, QWidget* owner);

// The desktop's export host: the real chooser and save dialog, boxes through the program's
// message boxes.
class TAppExportHost : public exporting::TQtExportHost {
 public:
  using TQtExportHost::TQtExportHost;
  void ShowErrorBox(const std::string& text, const std::string& caption) override;
};

// Makes the host of one export, its dialogs owned by the given window.
using TExportHostFactory = std::function<std::unique_ptr<exporting::IExportHost>(QWidget* owner)>;
// Replaces the factory (an empty one restores the desktop's host) and returns the previous one.
TExportHostFactory SetExportHostFactory(TExportHostFactory factory);

}  // namespace app
