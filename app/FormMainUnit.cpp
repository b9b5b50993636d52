#include "app/FormMainUnit.h"

#include <QMdiArea>

#include "app/QtText.h"
#include "resources/AppStrings.h"

namespace app {

TFormZentrixMain::TFormZentrixMain(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(ToQt(res::kAppTitle));
  resize(833, 570);
  setMinimumSize(400, 350);
  setCentralWidget(new QMdiArea(this));
}

}  // namespace app
