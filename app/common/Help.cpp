#include "app/common/Help.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

#include "app/common/MessageBox.h"
#include "app/common/TestSeams.h"
#include "model/WindowHelpers.h"
#include "platform/AtomicFile.h"
#include "platform/OwnFolder.h"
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

std::string WriteFailed(const QString& file, const std::string& reason) {
  return platform::Format(res::kHelpWriteFailed,
                          {qttext::FromQt(QDir::toNativeSeparators(file)), reason});
}

// Whether the folder holds exactly these bytes under the name, read without following a link.
bool Holds(int folder, const QString& name, const QByteArray& data) {
  const int fd = ::openat(folder, QFile::encodeName(name).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  QFile existing;
  const bool same = existing.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) &&
                    existing.size() == data.size() && existing.readAll() == data;
  if (!existing.isOpen()) ::close(fd);
  return same;
}

// Writes every page (and picture) of the help into the open folder, replacing pages that differ,
// so links between the pages work in the browser. A link standing at a page's name is replaced,
// never written through. Empty when done, else what could not be written and why.
std::string WritePages(int folder, const QString& folderPath) {
  QDirIterator it(kPages, QDir::Files);
  while (it.hasNext()) {
    const QString source = it.next();
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return WriteFailed(source, qttext::FromQt(in.errorString()));
    const QByteArray data = in.readAll();
    if (Holds(folder, it.fileName(), data)) continue;
    platform::TAtomicFile out;
    if (!out.OpenAt(folder, qttext::FromQt(it.fileName())) ||
        !out.Write(std::string_view(data.constData(), static_cast<size_t>(data.size()))) ||
        !out.Commit())
      return WriteFailed(folderPath + QLatin1Char('/') + it.fileName(), out.Error());
  }
  return {};
}

}  // namespace

namespace {

QString CacheFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
}

}  // namespace

QString HelpFolder() {
  QString folder = CacheFolder();
  for (const char* name : kHelpFolderNames) folder += QLatin1Char('/') + QLatin1String(name);
  return folder;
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
  // The program's own folder, as the workbooks' folder is: a link in its place or another
  // user's folder is never written through.
  const QString folder = HelpFolder();
  std::string why;
  const int folderFd = platform::OpenOwnFolder(qttext::FromQt(CacheFolder()),
                                               {kHelpFolderNames[0], kHelpFolderNames[1]}, why);
  if (folderFd < 0) {
    ShowErrorBox(parent, WriteFailed(folder, why));
    return;
  }
  const std::string failure = WritePages(folderFd, folder);
  ::close(folderFd);
  if (!failure.empty()) {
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
