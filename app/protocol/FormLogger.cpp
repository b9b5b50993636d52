#include "app/protocol/FormLogger.h"

#include <QAction>
#include <algorithm>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QStandardPaths>

#include "app/common/AppGlobals.h"
#include "app/common/Images.h"
#include "app/common/MessageBox.h"
#include "app/protocol/ProtocolModel.h"
#include "app/protocol/UniformListView.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1251.h"
#include "platform/TextFormat.h"
#include "qttext/QtText.h"
#include "resources/AppStrings.h"

namespace app {

using qttext::FileDialogFilters;
using qttext::FromQt;
using qttext::ToQt;

TFormProtocol::TFormProtocol(QWidget* parent)
    : TMdiChildForm(parent), model_(new TProtocolModel(this)) {
  setWindowTitle(ToQt(res::kProtocolCaption));
  setWindowIcon(ResourceIcon("protocol"));
  resize(706, 331);
  SetInterfaceFont(this);

  // One column of lines without headers, each with the icon of its kind.
  LogView = new TUniformListView(this);
  LogView->setModel(model_);
  LogView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  LogView->setSelectionBehavior(QAbstractItemView::SelectRows);
  LogView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  LogView->setContextMenuPolicy(Qt::CustomContextMenu);
  setWidget(LogView);

  // The pace runs from the end of a painting, so a slow one is followed by as long an interval
  // as a quick one, never by a painting per line.
  connect(LogView, &TUniformListView::Painted, this, [this] { pace_.Painted(); });
  showTimer_.setSingleShot(true);
  connect(&showTimer_, &QTimer::timeout, this, &TFormProtocol::ShowLines);

  PopupMenu = new QMenu(this);
  SaveLogPopUpMenuItem = PopupMenu->addAction(ToQt(res::kSaveLogItem));
  SaveLogPopUpMenuItem->setVisible(false);
  PopupMenu->addSeparator();
  ClearLog = PopupMenu->addAction(ToQt(res::kClearLogItem));
  connect(SaveLogPopUpMenuItem, &QAction::triggered, this,
          &TFormProtocol::SaveLogPopUpMenuItemClick);
  connect(ClearLog, &QAction::triggered, this, &TFormProtocol::ClearLogClick);
  connect(LogView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    PopupMenu->popup(LogView->viewport()->mapToGlobal(pos));
  });
}

void TFormProtocol::AddMessage(uint8_t kind, const std::string& text) {
  model_->Add(kind, text);
  // A report at the lowest message level logs several lines per employee and day: they are
  // shown together a few times a second, which is at once to the eye. The report's own pauses
  // for pending events run the timer; the last lines show when the program is idle again.
  if (!pace_.Due()) {
    if (!showTimer_.isActive()) showTimer_.start(static_cast<int>(TPaintPace::kIntervalMs));
    return;
  }
  ShowLines();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFormProtocol::ShowLines() {
  showTimer_.stop();
  pace_.Painted();
  if (model_->Publish()) LogView->scrollToBottom();
}

int TFormProtocol::LineCount() const { return static_cast<int>(model_->Lines().Count()); }

void TFormProtocol::ClearLogClick() {
  const TBoxResult answer =
      MessageBox(this, {std::string(res::kClearLogQuestion), std::string(res::kClearLogCaption),
                        TBoxIcon::Question, TBoxButtons::YesNo, true});
  if (answer == TBoxResult::No) return;
  showTimer_.stop();
  model_->Clear();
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
  const TProtocolLines& lines = model_->Lines();
  platform::TAtomicFile file;
  // Written a piece at a time: a report's log can hold millions of lines.
  constexpr size_t kPiece = 1 << 20;
  std::string bytes;
  bool written = file.Open(FromQt(fileName));
  for (size_t i = 0; written && i < lines.Count(); ++i) {
    const res::Text format = res::kProtocolLineFormats[std::min<size_t>(
        lines.Kind(i), res::kProtocolLineFormats.size() - 1)];
    bytes += platform::Utf8ToCp1251(platform::Format(format, {lines.Text(i)}));
    bytes += "\r\n";
    if (bytes.size() >= kPiece) {
      written = file.Write(bytes);
      bytes.clear();
    }
  }
  written = written && file.Write(bytes) && file.Commit();
  if (!written) {
    file.Discard();
    ShowErrorBox(this, platform::Format(res::kProtocolSaveFailed,
                                        {FromQt(fileName), file.Error()}));
  }
  return written;
}

}  // namespace app
