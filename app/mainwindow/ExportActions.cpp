#include "app/mainwindow/ExportActions.h"

#include <QMdiSubWindow>
#include <type_traits>

#include "app/common/MessageBox.h"
#include "app/mainwindow/SpreadsheetApplication.h"
#include "export/ExportFilters.h"
#include "export/ExportHost.h"
#include "reports/ReportContract.h"

namespace app {

void TAppExportHost::ShowErrorBox(const std::string& text, const std::string& caption) {
  MessageBox(Owner(), {text, caption, TBoxIcon::Error});
}

void TAppExportHost::ProtocolWarning(const std::string& text) {
  if (protocol_) protocol_->AddMessage(mkWarning, text);
}

namespace {

TExportHostFactory& Factory() {
  static TExportHostFactory factory;
  return factory;
}

std::unique_ptr<exporting::IExportHost> MakeHost(QWidget* owner, IProtocolInterface* protocol) {
  if (Factory()) return Factory()(owner);
  return std::make_unique<TAppExportHost>(owner, protocol);
}

// One export of the child window, when it is a report window.
template <class Filter>
void ExportChild(QMdiSubWindow* child, QWidget* owner, IProtocolInterface* protocol) {
  auto* source = dynamic_cast<reports::IDataInterface*>(child);
  if (!source) return;
  const std::unique_ptr<exporting::IExportHost> host = MakeHost(owner, protocol);
  Filter filter(*host);
  if constexpr (std::is_same_v<Filter, exporting::TExportToExcel>) {
    // Workbooks go to the program's own folder, which a later start clears of old ones; without
    // one of the user's own, to the temporary folder. Where the spreadsheet application takes
    // templates, the workbook is one, so that it opens unnamed and Save asks where to.
    filter.Folder = exporting::OwnWorkbookFolder(exporting::CacheFolder().toStdString()).string();
    filter.AsTemplate = TakesSpreadsheetTemplates();
  }
  filter.OnBeforeExport = exporting::WriteExportTitles;
  filter.Export(*source);
}

}  // namespace

TExportHostFactory SetExportHostFactory(TExportHostFactory factory) {
  TExportHostFactory previous = std::move(Factory());
  Factory() = std::move(factory);
  return previous;
}

void ExportChildWindow(TExportFormat format, QMdiSubWindow* child, QWidget* owner,
                       IProtocolInterface* protocol) {
  switch (format) {
    case TExportFormat::Text:
      return ExportChild<exporting::TExportToText>(child, owner, protocol);
    case TExportFormat::Html:
      return ExportChild<exporting::TExportToHTML>(child, owner, protocol);
    case TExportFormat::Workbook:
      return ExportChild<exporting::TExportToExcel>(child, owner, protocol);
  }
}

}  // namespace app
