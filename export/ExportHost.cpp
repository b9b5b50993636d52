/*
 * Gives the export an IExportHost made of Qt pieces. The column chooser is a TDialogExport whose
 * own message boxes go back through ShowErrorBox. The save dialog is a QFileDialog set up by
 * ConfigureSaveDialog. Files are opened by QDesktopServices, the recent-documents list is kept by
 * AddRecentlyUsed, and protocol warnings go to qWarning. The free functions give the folders for
 * dialogs and workbooks, and turn the string table's filters into Qt name filters.
 */
#include "export/ExportHost.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>
#include <QUrl>

#include "qttext/QtText.h"
#include "export/DialogExportFilter.h"
#include "export/RecentDocuments.h"

namespace exporting {

using qttext::ToQt;

QString DocumentsFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // An empty location, or one that does not exist on disk, falls back to the home folder.
  if (!documents.isEmpty() && QDir(documents).exists()) return documents;
  return QDir::homePath();
}

QString CacheFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
}

// Joins the cache folder with each name in kWorkbookFolderNames in order, giving
// <cache>/worktime/workbooks; the folder is only named here, never created.
QString WorkbookFolder() {
  std::filesystem::path path = CacheFolder().toStdString();
  for (const char* name : kWorkbookFolderNames) path /= name;
  return QString::fromStdString(path.string());
}

QStringList NameFilters(std::string_view filter) {
  const QStringList parts = ToQt(filter).split(QLatin1Char('|'));
  QStringList filters;
  // Parts alternate description and patterns; the i + 1 bound drops a trailing description that
  // has no patterns.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& description = parts[i];
    // Patterns separated by ';' become space-separated as Qt wants: "Text|*.txt;*.csv" gives "Text
    // (*.txt *.csv)", while "Text (*.txt)|*.txt" is kept as it is.
    const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
    if (description.endsWith(QLatin1Char(')')) &&
        description.contains(QStringLiteral("(") + patterns + QLatin1Char(')')))
      filters << description;
    else
      filters << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return filters;
}

void ConfigureSaveDialog(QFileDialog& dialog, const res::SaveDialogText& text) {
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(NameFilters(text.Filter));
  dialog.setDefaultSuffix(ToQt(text.DefaultExt));
  // False keeps Qt's overwrite question on, as AskSaveFileName promises.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  dialog.setDirectory(DocumentsFolder());
  dialog.selectFile(ToQt(text.FileName));
}

std::optional<std::vector<TExportColumn>> TQtExportHost::ChooseColumns(
    platform::TDataSet& dataSet) {
  TDialogExport dialog(owner_);
  // The chooser's errors share this host's box and owner window.
  dialog.ShowBox = [this](const std::string& text, const std::string& caption) {
    ShowErrorBox(text, caption);
  };
  dialog.FillFields(dataSet);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Columns();
}

std::optional<std::string> TQtExportHost::AskSaveFileName(const res::SaveDialogText& text) {
  QFileDialog dialog(owner_);
  ConfigureSaveDialog(dialog, text);
  // An accepted dialog without a selected file counts as a cancel.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first().toStdString();
}

void TQtExportHost::ShowErrorBox(const std::string& text, const std::string& caption) {
  QMessageBox::critical(owner_, ToQt(caption), ToQt(text));
}

bool TQtExportHost::OpenDocument(const std::string& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void TQtExportHost::ProtocolWarning(const std::string& text) {
  // Passing the text through "%s" keeps a '%' in it from being read as a format directive.
  qWarning("%s", text.c_str());
}

void TQtExportHost::AddRecentDocument(const std::string& path) {
  // The list is a convenience: a desktop without one, or a list that cannot be written, changes
  // nothing about the export.
  AddRecentlyUsed(QString::fromStdString(path));
}

}  // namespace exporting
