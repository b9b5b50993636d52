#pragma once
// The program's MDI frame window.
#include <QMainWindow>

namespace app {

class TFormZentrixMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit TFormZentrixMain(QWidget* parent = nullptr);
};

}  // namespace app
