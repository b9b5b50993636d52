// Whether the desktop has an application for spreadsheet files, read from its MIME associations
// and its applications' desktop entries, as xdg-open reads them.
#include "app/mainwindow/SpreadsheetApplication.h"

#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

namespace app {

namespace {

const QString kWorkbookType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
const QString kTemplateType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.template");

// Reads a desktop file (INI-like: [groups] of key=value lines) and calls take(group, key, value)
// for each entry until it returns true; true when one did.
template <class Take>
bool AnyEntry(const QString& name, Take take) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  QTextStream in(&file);
  QString group;
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      group = line.mid(1, line.size() - 2);
      continue;
    }
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals <= 0 || line.startsWith(QLatin1Char('#'))) continue;
    if (take(group, line.left(equals).trimmed(), line.mid(equals + 1).trimmed())) return true;
  }
  return false;
}

// An association file names an application for files of the type: the cache of the installed
// applications, or a list of the user's or the system's choices (a removed association names
// none).
bool AssociationNamesOne(const QString& name, const QString& type) {
  return AnyEntry(name, [&type](const QString& group, const QString& key, const QString& value) {
    return group != QLatin1String("Removed Associations") && key == type &&
           !value.split(QLatin1Char(';'), Qt::SkipEmptyParts).isEmpty();
  });
}

// A desktop entry offers to open files of the type (one marked hidden counts as deleted).
bool DesktopEntryOpens(const QString& name, const QString& type) {
  bool opens = false;
  const bool hidden = AnyEntry(
      name, [&opens, &type](const QString& group, const QString& key, const QString& value) {
        if (group != QLatin1String("Desktop Entry")) return false;
        if (key == QLatin1String("MimeType"))
          opens = value.split(QLatin1Char(';'), Qt::SkipEmptyParts).contains(type);
        return key == QLatin1String("Hidden") && value == QLatin1String("true");
      });
  return opens && !hidden;
}

// Whether the desktop has an application for files of the MIME type.
bool HasApplicationFor(const QString& type) {
  // The desktop's MIME associations: the cache of the installed applications and the choices
  // in the lists, then the applications' own desktop entries, which a machine without the
  // cache's tool (desktop-file-utils) has alone, and which xdg-open falls back on too.
  const QStringList applications =
      QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
  QStringList lists;
  for (const QString& dir : applications)
    lists << dir + QStringLiteral("/mimeinfo.cache") << dir + QStringLiteral("/mimeapps.list");
  for (const QString& dir :
       QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
    lists << dir + QStringLiteral("/mimeapps.list");
  for (const QString& name : lists)
    if (AssociationNamesOne(name, type)) return true;
  for (const QString& dir : applications) {
    QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable,
                    QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (it.hasNext())
      if (DesktopEntryOpens(it.next(), type)) return true;
  }
  return false;
}

}  // namespace

bool IsSpreadsheetApplicationInstalled() { return HasApplicationFor(kWorkbookType); }

bool TakesSpreadsheetTemplates() { return HasApplicationFor(kTemplateType); }

}  // namespace app
