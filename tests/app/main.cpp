// Widget tests run under the offscreen platform unless a display is asked for explicitly, and
// with configuration and cache folders of their own, so no test touches the user's settings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QUrl>

#include "app/common/MessageBox.h"
#include "app/common/Help.h"
#include "app/mainwindow/Startup.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  if (!home.isValid()) return 2;
  qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
  qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
  QApplication application(argc, argv);
  app::InitResources();
  // A help page no test expects never reaches a browser: it is refused, so its box fails the test
  // that opened it, at once.
  app::SetPageOpener([](const QUrl&) { return false; });
  // A box that no test answers would wait for a person: the test fails instead.
  app::SetMessageBoxHandler([](QWidget*, const app::TBoxRequest& box) {
    ADD_FAILURE() << "a message box nobody answered: " << box.Caption << ": " << box.Text;
    return app::TBoxResult::No;
  });
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
