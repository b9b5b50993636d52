#include "app/common/Help.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include "app/common/MessageBox.h"
#include "app/common/TestSeams.h"
#include "model/WindowHelpers.h"
#include "platform/TextFormat.h"
#include "qttext/QtText.h"
#include "resources/AppStrings.h"

namespace app {

using qttext::ToQt;

namespace {

const QString kPages = QStringLiteral(":/help");

TPageOpener& Opener() {
  static TPageOpener opener;
  return opener;
}

// Writes every page (and picture) of the help into the folder, replacing pages that differ, so
// links between the pages work in the browser.
bool WritePages(const QString& folder) {
  if (!QDir().mkpath(folder)) return false;
  QDirIterator it(kPages, QDir::Files);
  while (it.hasNext()) {
    const QString source = it.next();
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = in.readAll();
    const QString target = folder + QLatin1Char('/') + it.fileName();
    QFile existing(target);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == data) continue;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
      return false;
  }
  return true;
}

}  // namespace

QString HelpFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
         QStringLiteral("/worktime/help");
}

void ShowHelp(int command, const std::string& topic, QWidget* parent) {
  const std::string page =
      command == kHelpShowContents || topic.empty() ? std::string(res::kHelpContents) : topic;
  const QString name = ToQt(page);
  // Only plain page names: a topic never reaches outside the help.
  if (name.contains(QLatin1Char('/')) || !QFile::exists(kPages + QLatin1Char('/') + name)) {
    ShowErrorBox(parent, model::HelpFileNotFoundText(page));
    return;
  }
  const QString folder = HelpFolder();
  if (!WritePages(folder)) {
    ShowErrorBox(parent, model::HelpFileNotFoundText(page));
    return;
  }
  const QString file = folder + QLatin1Char('/') + name;
  const QUrl url = QUrl::fromLocalFile(file);
  const bool opened = Opener() ? Opener()(url) : QDesktopServices::openUrl(url);
  if (!opened) {
    ShowErrorBox(parent, platform::Format(res::kHelpViewerMissing,
                                          {qttext::FromQt(QDir::toNativeSeparators(file))}));
  }
}

void SetPageOpener(TPageOpener opener) { Opener() = std::move(opener); }

}  // namespace app
