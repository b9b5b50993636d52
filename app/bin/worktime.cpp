// The program entry: no arguments are read.
#include <QApplication>

#include "app/FormMainUnit.h"
#include "app/QtText.h"
#include "resources/AppStrings.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  application.setApplicationName(app::ToQt(res::kAppTitle));
  app::TFormZentrixMain main;
  main.show();
  return application.exec();
}
