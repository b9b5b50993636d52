#include "app/FormLogger.h"

#include <QAction>
#include <algorithm>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTreeWidget>

#include "app/Images.h"
#include "app/MessageBox.h"
#include "app/QtText.h"
#include "platform/Cp1251.h"
#include "platform/TextFormat.h"
#include "resources/AppStrings.h"

namespace app {

namespace {

constexpr int kKindRole = Qt::UserRole;

QIcon KindIcon(uint8_t kind) {
  static const char* const names[] = {"protocol_info", "protocol_warning", "protocol_error"};
  return kind < std::size(names) ? ResourceIcon(names[kind]) : QIcon();
}

}  // namespace

TFormProtocol::TFormProtocol(QWidget* parent) : TMdiChildForm(parent) {
  setWindowTitle(ToQt(res::kProtocolCaption));
  setWindowIcon(ResourceIcon("protocol"));
  resize(706, 331);
  SetInterfaceFont(this);

  LogView = new QTreeWidget(this);
  LogView->setColumnCount(1);
  LogView->setHeaderLabels({ToQt(res::kProtocolColumn)});
  LogView->setHeaderHidden(true);
  LogView->header()->setStretchLastSection(true);
  LogView->setRootIsDecorated(false);
  LogView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  LogView->setSelectionBehavior(QAbstractItemView::SelectRows);
  LogView->setUniformRowHeights(true);
  LogView->setContextMenuPolicy(Qt::CustomContextMenu);
  setWidget(LogView);

  PopupMenu = new QMenu(this);
  SaveLogPopUpMenuItem = PopupMenu->addAction(ToQt(res::kSaveLogItem));
  SaveLogPopUpMenuItem->setVisible(false);
  PopupMenu->addSeparator();
  ClearLog = PopupMenu->addAction(ToQt(res::kClearLogItem));
  connect(SaveLogPopUpMenuItem, &QAction::triggered, this,
          &TFormProtocol::SaveLogPopUpMenuItemClick);
  connect(ClearLog, &QAction::triggered, this, &TFormProtocol::ClearLogClick);
  connect(LogView, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    PopupMenu->popup(LogView->viewport()->mapToGlobal(pos));
  });
}

void TFormProtocol::AddMessage(uint8_t kind, const std::string& text) {
  auto* item = new QTreeWidgetItem(QStringList{ToQt(text)});
  item->setIcon(0, KindIcon(kind));
  item->setData(0, kKindRole, kind);
  LogView->addTopLevelItem(item);
  LogView->scrollToItem(item);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

int TFormProtocol::LineCount() const { return LogView->topLevelItemCount(); }

uint8_t TFormProtocol::LineKind(int index) const {
  return static_cast<uint8_t>(LogView->topLevelItem(index)->data(0, kKindRole).toUInt());
}

std::string TFormProtocol::LineText(int index) const {
  return FromQt(LogView->topLevelItem(index)->text(0));
}

void TFormProtocol::ClearLogClick() {
  const TBoxResult answer =
      MessageBox(this, {std::string(res::kClearLogQuestion), std::string(res::kClearLogCaption),
                        TBoxIcon::Question, TBoxButtons::YesNo, true});
  if (answer != TBoxResult::No) LogView->clear();
}

void TFormProtocol::SaveLogPopUpMenuItemClick() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty()) folder = QDir::homePath();
  QFileDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(ToQt(res::kProtocolFileExtension));
  dialog.setNameFilters(FileDialogFilters(res::kProtocolFileFilter));
  dialog.setDirectory(folder);
  dialog.selectFile(ToQt(res::kProtocolFileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  SaveLog(dialog.selectedFiles().first());
}

bool TFormProtocol::SaveLog(const QString& fileName) {
  std::string bytes;
  for (int i = 0; i < LineCount(); ++i) {
    const uint8_t kind = LineKind(i);
    const res::Text format =
        res::kProtocolLineFormats[std::min<size_t>(kind, res::kProtocolLineFormats.size() - 1)];
    bytes += platform::Utf8ToCp1251(platform::Format(format, {LineText(i)}));
    bytes += "\r\n";
  }
  QSaveFile file(fileName);
  const bool written = file.open(QIODevice::WriteOnly) &&
                       file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                           static_cast<qint64>(bytes.size()) &&
                       file.commit();
  if (!written) {
    const QString reason = file.errorString();
    file.cancelWriting();
    ShowErrorBox(this, platform::Format(res::kProtocolSaveFailed,
                                        {FromQt(fileName), FromQt(reason)}));
  }
  return written;
}

}  // namespace app
