#include "app/common/Help.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>
#include <utility>

#include "app/common/MessageBox.h"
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

QString CacheFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
}

void ViewerMissing(QWidget* parent, const QString& file) {
  ShowErrorBox(parent, platform::Format(res::kHelpViewerMissing,
                                        {qttext::FromQt(QDir::toNativeSeparators(file))}));
}

// Hands the page to xdg-open, the desktop's opener, and says so when nothing opened it: xdg-open
// ends with a status other than 0 when it found no program for the page (QDesktopServices only
// tells that xdg-open started). It may run as long as the browser it started, so its end is
// awaited without blocking; its complaints still reach the terminal. Without a desktop
// environment xdg-open runs the browser in the foreground and ends with the browser's own status:
// a browser that shows the page and later exits with a failure brings the box then, long after.
void OpenWithDesktop(const QUrl& url, const QString& file, QWidget* parent) {
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) {
    ViewerMissing(parent, file);
    return;
  }
  auto* process = new QProcess(QCoreApplication::instance());
  process->setProgram(opener);
  process->setArguments({url.toString(QUrl::FullyEncoded)});
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  const QPointer<QWidget> owner(parent);
  QObject::connect(process, &QProcess::finished, process,
                   [process, owner, file](int code, QProcess::ExitStatus status) {
                     process->deleteLater();
                     // A program that ends stops the opener it still waits for: that is no
                     // failure to tell.
                     if (QCoreApplication::closingDown()) return;
                     if (status != QProcess::NormalExit || code != 0) ViewerMissing(owner, file);
                   });
  QObject::connect(process, &QProcess::errorOccurred, process,
                   [process, owner, file](QProcess::ProcessError error) {
                     if (error != QProcess::FailedToStart) return;
                     process->deleteLater();
                     ViewerMissing(owner, file);
                   });
  process->start();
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
  const int folderFd =
      platform::OpenOwnFolder(qttext::FromQt(CacheFolder()), kHelpFolderNames, why);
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
  if (!Opener()) {
    OpenWithDesktop(url, file, parent);
    return;
  }
  if (!Opener()(url)) ViewerMissing(parent, file);
}

TPageOpener SetPageOpener(TPageOpener opener) { return std::exchange(Opener(), std::move(opener)); }

}  // namespace app
