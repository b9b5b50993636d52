#pragma once
// The main window's export actions: each makes a filter of its format, lets it export the active
// report window with the main window's titles, and frees it. The dialogs and boxes of an export
// come from an export host, which tests replace.
#include <functional>
#include <memory>
#include <string>

#include "app/common/ProtocolSink.h"
#include "export/ExportHost.h"

class QMdiSubWindow;
class QWidget;

namespace app {

// The formats of the three export actions.
enum class TExportFormat { Text, Html, Workbook };

// Exports the child window's table in the format when the window is a report window (one that
// offers its table to the filters); another window, or none, exports nothing. The export's
// dialogs stand over the owner; its warnings go to the protocol.
void ExportChildWindow(TExportFormat format, QMdiSubWindow* child, QWidget* owner,
                       IProtocolInterface* protocol);

// Makes the host of one export, its dialogs owned by the given window. Tests replace the factory
// (an empty one restores the desktop's host); nothing in the program calls this. Returns the
// previous one.
using TExportHostFactory = std::function<std::unique_ptr<exporting::IExportHost>(QWidget* owner)>;
TExportHostFactory SetExportHostFactory(TExportHostFactory factory);

// The desktop's export host: the real chooser and save dialog, boxes through the program's
// message boxes, warnings in the protocol.
class TAppExportHost : public exporting::TQtExportHost {
 public:
  TAppExportHost(QWidget* owner, IProtocolInterface* protocol)
      : TQtExportHost(owner), protocol_(protocol) {}
  void ShowErrorBox(const std::string& text, const std::string& caption) override;
  void ProtocolWarning(const std::string& text) override;

 private:
  IProtocolInterface* protocol_;
};

}  // namespace app
