#include "app/mainwindow/Startup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/common/Images.h"
#include "app/common/QtProgress.h"
#include "app/dialogs/DialogAboutUnit.h"
#include "app/mainwindow/FormMainUnit.h"
#include "export/ExportFilters.h"
#include "export/ExportHost.h"

// Outside any namespace, as the resource system asks.
static void InitCompiledResources() { Q_INIT_RESOURCE(worktime); }

namespace app {

void InitResources() {
  static const bool done = (InitCompiledResources(), true);
  (void)done;
}

void InstallQtTranslations() {
  // The interface is Russian whatever the user's locale, so Qt's own dialogs, buttons and menus
  // speak Russian too. Without the translations installed they stay as Qt wrote them.
  static QTranslator* translator = [] {
    auto* t = new QTranslator(QCoreApplication::instance());
    if (!t->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      delete t;
      return static_cast<QTranslator*>(nullptr);
    }
    QCoreApplication::installTranslator(t);
    return t;
  }();
  (void)translator;
}

std::unique_ptr<TFormZentrixMain> StartProgram() {
  InitResources();
  InstallQtTranslations();
  exporting::RemoveOldWorkbooks(exporting::CacheFolder().toStdString(),
                                exporting::kWorkbookKeepTime);
  // No display name: Qt would add it to every title, the main window's included, which already
  // holds it (qttext/WindowTitle.h).
  QApplication::setWindowIcon(ResourceIcon("MAINICON"));

  auto splash = std::make_unique<TDialogAbout>(nullptr);
  splash->MakeSplash();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TQtProgressBar splashBar(splash->Progressor);
  splash->show();
  QCoreApplication::processEvents();

  // Its creation reads the settings and, when so configured, connects: the splash's progress
  // bar follows the connection.
  auto main = std::make_unique<TFormZentrixMain>(nullptr, &splashBar);

  splash.reset();
  QApplication::restoreOverrideCursor();
  return main;
}

}  // namespace app
