#pragma once
// What the desktop's windows share for the whole run: the domain loaded from the server and the
// interface font. The protocol's sink has a header of its own (ProtocolSink.h).
#include "model/DataInterface.h"

class QWidget;

namespace app {

// The organisation as the last connection loaded it, with the progress bar and status label of
// the report that runs (the report launch sets them for the run); it lives for the whole run and
// is refilled at every connect.
model::TDomain& Domain();

// Sets the window's font to the interface font of the settings.
void SetInterfaceFont(QWidget* window);

}  // namespace app
