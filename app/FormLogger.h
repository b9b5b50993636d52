#pragma once
// The protocol window: the program's visible log of information, warnings and errors, one line
// per message with the icon of its kind. The main window creates it on the first message that
// passes the level filter. It can be cleared; a routine to save it as a text file exists, but the
// program offers it nowhere (its menu item is hidden).
#include <QElapsedTimer>
#include <QString>
#include <cstdint>
#include <string>

#include "app/AppGlobals.h"
#include "app/MdiChildForm.h"

class QAction;
class QMenu;
class QTableWidget;

namespace app {

class TFormProtocol : public TMdiChildForm, public IProtocolInterface {
  Q_OBJECT
 public:
  explicit TFormProtocol(QWidget* parent = nullptr);

  // Appends the line and lets it paint at once, even while a long operation runs (a line that
  // comes within a few milliseconds of the last painting waits for the next one).
  void AddMessage(uint8_t kind, const std::string& text) override;

  int LineCount() const;
  uint8_t LineKind(int index) const;
  std::string LineText(int index) const;

  // Asks first; unless the answer is No, every line goes.
  void ClearLogClick();
  // Asks for a file in the save dialog and writes the log there.
  void SaveLogPopUpMenuItemClick();
  // Writes one line per message in list order, each as the prefix of its kind and the text,
  // in code page 1251 with CR LF. A failure shows the error box; an existing file is then left
  // as it was.
  bool SaveLog(const QString& fileName);

  QTableWidget* LogView;
  QMenu* PopupMenu;
  QAction* SaveLogPopUpMenuItem;
  QAction* ClearLog;

 private:
  void ShowLastLine();

  QElapsedTimer sincePainted_;
  bool showPending_ = false;
};

}  // namespace app
