#pragma once
// Base of the main window's child windows (report, reasons and protocol windows): it joins the
// main window's list of children when added, may refuse to close, leaves the list when it closes,
// and asks the main window for the parameter panel on F6.
#include <QMdiSubWindow>

namespace app {

class TMdiChildForm : public QMdiSubWindow {
  Q_OBJECT
 public:
  explicit TMdiChildForm(QWidget* parent = nullptr);

 protected:
  // Whether the window may close now; a window still being filled says no.
  virtual bool FormCloseQuery() { return true; }
  void closeEvent(QCloseEvent* event) override;
};

}  // namespace app
