#pragma once
// The desktop's side of an export: the column chooser, the save dialog starting in the user's
// documents folder, message boxes, the default application for a file and the recent-documents
// list, as Qt offers them.
#include <QPointer>
#include <QString>
#include <QStringList>

#include "export/ExportFilters.h"

class QFileDialog;
class QWidget;

namespace exporting {

// The folder save dialogs start in: the user's documents folder, else the home folder.
QString DocumentsFolder();
// The user's cache folder, which holds the program's own folder for the workbooks it hands to
// the spreadsheet application (see OwnWorkbookFolder), and the path of that folder.
QString CacheFolder();
QString WorkbookFolder();
// A filter of pairs "description|pattern|..." as the file dialog's name filters; a description
// that does not show its pattern gets it added in parentheses.
QStringList NameFilters(std::string_view filter);
// Sets up a save dialog: the filters, the proposed name in the documents folder, the extension
// added to a name without one, and the question before overwriting.
void ConfigureSaveDialog(QFileDialog& dialog, const res::SaveDialogText& text);

class TQtExportHost : public IExportHost {
 public:
  // The chooser and the dialogs are owned by this window (the main window).
  explicit TQtExportHost(QWidget* owner) : owner_(owner) {}

  std::optional<std::vector<TExportColumn>> ChooseColumns(platform::TDataSet& dataSet) override;
  std::optional<std::string> AskSaveFileName(const res::SaveDialogText& dialog) override;
  // A plain message box; the desktop replaces it with its own boxes.
  void ShowErrorBox(const std::string& text, const std::string& caption) override;
  bool OpenDocument(const std::string& path) override;
  void AddRecentDocument(const std::string& path) override;
  // Without a protocol of its own, on the standard error stream.
  void ProtocolWarning(const std::string& text) override;

 protected:
  QWidget* Owner() const { return owner_; }

 private:
  QPointer<QWidget> owner_;
};

}  // namespace exporting
