#pragma once
// What the desktop's windows share for the whole run: the domain loaded from the server, the main
// window, the child window activated last, and the protocol messages logged before the main
// window existed.
#include <QPointer>
#include <cstdint>
#include <string>
#include <vector>

#include "model/DataInterface.h"

class QMdiSubWindow;
class QWidget;

namespace app {

class TFormZentrixMain;

// The organisation as the last connection loaded it, with the current progress bar and status
// label; it lives for the whole run and is refilled at every connect.
model::TDomain& Domain();

// The application's main window once its creation has finished; null before that and after it is
// destroyed.
TFormZentrixMain* MainForm();
void SetMainForm(TFormZentrixMain* form);

// The child window activated last; cleared when a child closes.
extern QPointer<QMdiSubWindow> ActiveChildForm;

// Sets the window's font to the interface font of the settings.
void SetInterfaceFont(QWidget* window);

// Protocol message kinds.
enum TMessageKind : uint8_t { mkInformation = 0, mkWarning = 1, mkError = 2 };

// A protocol message that arrived before the main window existed.
struct TPendingMessage {
  uint8_t Kind = mkInformation;
  std::string Text;
};
extern std::vector<TPendingMessage> PendingMessages;

// Logs a protocol message through the main window, or holds it back while there is none.
void ProtocolMessage(uint8_t kind, const std::string& text);

// The one operation through which reports, the connect sequence and windows log messages.
class IProtocolInterface {
 public:
  virtual ~IProtocolInterface() = default;
  virtual void AddMessage(uint8_t kind, const std::string& text) = 0;
};

// What a child window asks of the main window on F6: show the parameter panel.
class IParamsPanelInterface {
 public:
  virtual ~IParamsPanelInterface() = default;
  virtual void ShowParamsPanel() = 0;
};

}  // namespace app
