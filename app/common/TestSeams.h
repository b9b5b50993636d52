#pragma once
// Where tests stand in for what the desktop reaches outside itself: the program that shows a help
// page, the command that browses the network for servers, and the dialogs of an export. Nothing in
// the program calls these; each replaces what the program uses until it is set back.
#include <functional>
#include <memory>

#include "app/dialogs/ServerChooser.h"
#include "export/ExportHost.h"

class QUrl;
class QWidget;

namespace app {

// What hands a help page's file to a program that shows it; false when none took it. An empty
// one sets the desktop's opener (xdg-open, whose status tells when nothing opened the page) again.
// Returns the opener it replaces.
using TPageOpener = std::function<bool(const QUrl& page)>;
TPageOpener SetPageOpener(TPageOpener opener);

// Replaces the server chooser's browse command and returns the previous one.
THostBrowseCommand SetHostBrowseCommand(THostBrowseCommand command);

// Makes the host of one export, its dialogs owned by the given window. Replacing the factory (an
// empty one restores the desktop's host) returns the previous one.
using TExportHostFactory = std::function<std::unique_ptr<exporting::IExportHost>(QWidget* owner)>;
TExportHostFactory SetExportHostFactory(TExportHostFactory factory);

}  // namespace app
