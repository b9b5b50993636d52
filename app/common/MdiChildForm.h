#pragma once
// Base of the main window's child windows (report, reasons and protocol windows): it may refuse to
// close, and it tells by signals that it closes and that the user asked for the parameter panel
// (F6); the frame's child windows wire both as the window enters the MDI area.
#include <QMdiSubWindow>

namespace app {

class TMdiChildForm : public QMdiSubWindow {
  Q_OBJECT
 public:
  explicit TMdiChildForm(QWidget* parent = nullptr);

 signals:
  // The window agreed to close and is closing.
  void Closing(QMdiSubWindow* window);
  // F6 in the window: the user asks for the parameter panel.
  void ParamsPanelAsked();

 protected:
  // Whether the window may close now; a window still being filled says no.
  virtual bool FormCloseQuery() { return true; }
  void closeEvent(QCloseEvent* event) override;
};

}  // namespace app
