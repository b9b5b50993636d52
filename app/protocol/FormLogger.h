#pragma once
// The protocol window: the program's visible log of information, warnings and errors, one line
// per message with the icon of its kind. The protocol's router (ProtocolRouter.h) creates it on
// the first message that passes the level filter. It can be cleared; a routine to save it as a
// text file exists, but the program offers it nowhere (its menu item is hidden).
#include <QString>
#include <QTimer>
#include <cstdint>
#include <string>

#include "app/common/MdiChildForm.h"
#include "app/common/PaintPace.h"
#include "app/common/ProtocolSink.h"

class QAction;
class QMenu;

namespace app {

class TProtocolModel;
class TUniformListView;

class TFormProtocol : public TMdiChildForm, public IProtocolInterface {
  Q_OBJECT
 public:
  explicit TFormProtocol(QWidget* parent = nullptr);

  // Keeps the line and shows it at once, even while a long operation runs; lines that come
  // faster than the eye can follow are shown together at the next painting.
  void AddMessage(uint8_t kind, const std::string& text) override;

  // Every line kept, shown yet or not.
  int LineCount() const;

  // Asks first; unless the answer is No, every line goes.
  void ClearLogClick();
  // Asks for a file in the save dialog and writes the log there.
  void SaveLogPopUpMenuItemClick();
  // Writes one line per message in list order, each as the prefix of its kind and the text,
  // in code page 1251 with CR LF. A failure shows the error box; an existing file is then left
  // as it was.
  bool SaveLog(const QString& fileName);

  TProtocolModel* Model() const { return model_; }
  TPaintPace& Pace() { return pace_; }

  TUniformListView* LogView;
  QMenu* PopupMenu;
  QAction* SaveLogPopUpMenuItem;
  QAction* ClearLog;

 private:
  // Hands the kept lines to the view and scrolls to the last one.
  void ShowLines();

  TProtocolModel* model_;
  TPaintPace pace_;
  QTimer showTimer_;  // a painting due later
};

}  // namespace app
