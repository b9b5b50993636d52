// The export tests make a QApplication for the column chooser and the save dialog: offscreen
// unless a platform is given, with a home, data and configuration folders of their own, so that
// no test touches the user's recent documents or documents folder (the save dialog's test removes
// and makes the documents folder under the home).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  if (!home.isValid()) return 2;
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
    qputenv(name, (home.path() + QLatin1Char('/') + QLatin1String(name)).toUtf8());
  qputenv("HOME", home.path().toUtf8());
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
