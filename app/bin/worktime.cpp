// The program entry: no arguments are read.
#include <QApplication>

#include "app/mainwindow/FormMainUnit.h"
#include "app/mainwindow/Startup.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  auto main = app::StartProgram();
  main->show();
  const int code = application.exec();
  main.reset();  // the settings are written as the window goes
  return code;
}
