#include "app/common/Help.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>
#include <cerrno>
#include <cstring>

#include "app/common/MessageBox.h"
#include "app/common/TestSeams.h"
#include "model/WindowHelpers.h"
#include "platform/AtomicFile.h"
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
// links between the pages work in the browser. Empty when done, else what could not be written
// and why.
std::string WritePages(const QString& folder) {
  const auto failed = [](const QString& file, const std::string& reason) {
    return platform::Format(res::kHelpWriteFailed,
                            {qttext::FromQt(QDir::toNativeSeparators(file)), reason});
  };
  if (!QDir().mkpath(folder)) return failed(folder, std::strerror(errno));
  QDirIterator it(kPages, QDir::Files);
  while (it.hasNext()) {
    const QString source = it.next();
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return failed(source, qttext::FromQt(in.errorString()));
    const QByteArray data = in.readAll();
    const QString target = folder + QLatin1Char('/') + it.fileName();
    QFile existing(target);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == data) continue;
    platform::TAtomicFile out;
    if (!out.Open(qttext::FromQt(target)) ||
        !out.Write(std::string_view(data.constData(), static_cast<size_t>(data.size()))) ||
        !out.Commit())
      return failed(target, out.Error());
  }
  return {};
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
  if (const std::string failure = WritePages(folder); !failure.empty()) {
    ShowErrorBox(parent, failure);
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
