/*
 * Keeps the freedesktop XBEL list of recently used files. Each call reads the whole list into a
 * DOM, or builds an empty xbel document when the file does not exist. It then finds or adds the
 * bookmark for the file's URL, refreshes its times, its MIME type and this program's application
 * entry, and writes the whole document back through platform::TAtomicFile. Nothing is shared
 * between calls.
 */
#include "export/RecentDocuments.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QUrl>

#include "platform/AtomicFile.h"

namespace exporting {

namespace {

// These namespaces are declared on the root when it lacks them, so the prefixed bookmark: and
// mime: elements written below resolve.
const QString kBookmarkNs =
    QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString kMimeNs = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");

// Returns the first child with the tag and appends an empty one only when there is none, so
// repeated uses update one element instead of adding duplicates.
QDomElement ChildElement(QDomElement parent, const QString& tag) {
  QDomElement child = parent.firstChildElement(tag);
  if (child.isNull())
    child = parent.appendChild(parent.ownerDocument().createElement(tag)).toElement();
  return child;
}

// This name is how the program's application entry is found again, so the fallback keeps the use
// count going when no application name is set.
QString ApplicationName() {
  const QString name = QCoreApplication::applicationName();
  return name.isEmpty() ? QStringLiteral("worktime") : name;
}

}  // namespace

QString RecentlyUsedFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/recently-used.xbel");
}

bool AddRecentlyUsed(const QString& path, const QString& listFile) {
  // An empty path, for instance when there is no data location, records nothing.
  if (listFile.isEmpty()) return false;
  QDomDocument doc;
  QFile in(listFile);
  if (in.exists()) {
    // An existing list that cannot be opened or parsed returns false before anything is written,
    // so that list keeps its bytes.
    if (!in.open(QIODevice::ReadOnly) || !doc.setContent(&in)) return false;
    in.close();
  } else {
    QDomElement root = doc.createElement(QStringLiteral("xbel"));
    root.setAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    doc.appendChild(doc.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    doc.appendChild(root);
  }
  QDomElement root = doc.documentElement();
  // A file whose root is not xbel is not rewritten.
  if (root.tagName() != QStringLiteral("xbel")) return false;
  if (!root.hasAttribute(QStringLiteral("xmlns:bookmark")))
    root.setAttribute(QStringLiteral("xmlns:bookmark"), kBookmarkNs);
  if (!root.hasAttribute(QStringLiteral("xmlns:mime")))
    root.setAttribute(QStringLiteral("xmlns:mime"), kMimeNs);

  const QString href =
      QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
  const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);

  QDomElement bookmark;
  for (QDomElement b = root.firstChildElement(QStringLiteral("bookmark")); !b.isNull();
       b = b.nextSiblingElement(QStringLiteral("bookmark")))
    if (b.attribute(QStringLiteral("href")) == href) bookmark = b;
  // "added" is set only on a new entry, while "modified" and "visited" are set on every call.
  if (bookmark.isNull()) {
    bookmark = root.appendChild(doc.createElement(QStringLiteral("bookmark"))).toElement();
    bookmark.setAttribute(QStringLiteral("href"), href);
    bookmark.setAttribute(QStringLiteral("added"), now);
  }
  bookmark.setAttribute(QStringLiteral("modified"), now);
  bookmark.setAttribute(QStringLiteral("visited"), now);

  QDomElement info = ChildElement(bookmark, QStringLiteral("info"));
  QDomElement metadata;
  for (QDomElement m = info.firstChildElement(QStringLiteral("metadata")); !m.isNull();
       m = m.nextSiblingElement(QStringLiteral("metadata")))
    if (m.attribute(QStringLiteral("owner")) == QStringLiteral("http://freedesktop.org"))
      metadata = m;
  if (metadata.isNull()) {
    metadata = info.appendChild(doc.createElement(QStringLiteral("metadata"))).toElement();
    metadata.setAttribute(QStringLiteral("owner"), QStringLiteral("http://freedesktop.org"));
  }
  // The MIME type is looked up on each call and replaces any earlier one.
  ChildElement(metadata, QStringLiteral("mime:mime-type"))
      .setAttribute(QStringLiteral("type"), QMimeDatabase().mimeTypeForFile(path).name());

  QDomElement applications = ChildElement(metadata, QStringLiteral("bookmark:applications"));
  const QString name = ApplicationName();
  QDomElement application;
  for (QDomElement a = applications.firstChildElement(QStringLiteral("bookmark:application"));
       !a.isNull(); a = a.nextSiblingElement(QStringLiteral("bookmark:application")))
    if (a.attribute(QStringLiteral("name")) == name) application = a;
  if (application.isNull()) {
    application =
        applications.appendChild(doc.createElement(QStringLiteral("bookmark:application")))
            .toElement();
    application.setAttribute(QStringLiteral("name"), name);
    // exec holds this program's path quoted with %u, the placeholder for the file's URL.
    application.setAttribute(QStringLiteral("exec"), QStringLiteral("'%1 %u'").arg(
                                                         QCoreApplication::applicationFilePath()));
  }
  application.setAttribute(QStringLiteral("modified"), now);
  // A missing or non-numeric count reads as 0, so the first use records 1.
  application.setAttribute(QStringLiteral("count"),
                           application.attribute(QStringLiteral("count")).toInt() + 1);

  // Creates the data folder for a first list; the result is not checked here, and the open below
  // decides the outcome.
  QDir().mkpath(QFileInfo(listFile).absolutePath());
  const QByteArray bytes = doc.toByteArray(2);
  platform::TAtomicFile out;
  // Short-circuits at the first failing step; only a successful Commit puts the new list in place
  // of the old one.
  return out.Open(listFile.toStdString()) &&
         out.Write(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))) &&
         out.Commit();
}

}  // namespace exporting
