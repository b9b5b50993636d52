/*
 * Builds the protocol window as a one-column table of log lines, each item holding the icon of its
 * kind and the kind itself in a user data role. AddMessage appends a row and then either scrolls
 * and paints at once or, within 50 ms of the last painting, queues one zero-delay call of
 * ShowLastLine. showPending_ keeps that queue to a single call. LineCount, LineKind and LineText
 * read the rows back, and SaveLog builds its file from them. The context menu opens where the
 * table's viewport was clicked; of its two entries only clearing is visible.
 */
#include "app/FormLogger.h"

#include <QAction>
#include <algorithm>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QHeaderView>
#include <QTableWidget>

#include "app/Images.h"
#include "app/MessageBox.h"
#include "app/QtText.h"
#include "platform/Cp1251.h"
#include "platform/TextFormat.h"
#include "resources/AppStrings.h"

namespace app {

namespace {

constexpr int kKindRole = Qt::UserRole;
// The shortest gap between two forced paintings; a message inside it only schedules a scroll.
constexpr qint64 kPaintIntervalMs = 50;

// Indexed by kind as the enum numbers them (0 information, 1 warning, 2 error); any larger kind
// gets the empty icon instead of reading past the array.
const QIcon& KindIcon(uint8_t kind) {
  static const QIcon icons[] = {ResourceIcon("protocol_info"), ResourceIcon("protocol_warning"),
                                ResourceIcon("protocol_error")};
  static const QIcon none;
  return kind < std::size(icons) ? icons[kind] : none;
}

}  // namespace

TFormProtocol::TFormProtocol(QWidget* parent) : TMdiChildForm(parent) {
  setWindowTitle(ToQt(res::kProtocolCaption));
  setWindowIcon(ResourceIcon("protocol"));
  resize(706, 331);
  SetInterfaceFont(this);

  // One column of lines without headers. Rows of one fixed height keep adding and scrolling
  // cheap however long the log grows (a tree or list view lays out every line again).
  LogView = new QTableWidget(0, 1, this);
  LogView->setHorizontalHeaderLabels({ToQt(res::kProtocolColumn)});
  LogView->horizontalHeader()->hide();
  LogView->horizontalHeader()->setStretchLastSection(true);
  LogView->verticalHeader()->hide();
  LogView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The font height plus 4 pixels, fixed for all rows so the view never measures rows one by one.
  LogView->verticalHeader()->setDefaultSectionSize(LogView->fontMetrics().height() + 4);
  LogView->setShowGrid(false);
  LogView->setWordWrap(false);
  LogView->setIconSize(QSize(16, 16));
  LogView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  LogView->setSelectionBehavior(QAbstractItemView::SelectRows);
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
  connect(LogView, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    PopupMenu->popup(LogView->viewport()->mapToGlobal(pos));
  });
}

// The kind is stored in the item as well as shown by its icon, so LineKind and SaveLog can read it
// back.
void TFormProtocol::AddMessage(uint8_t kind, const std::string& text) {
  auto* item = new QTableWidgetItem(KindIcon(kind), ToQt(text));
  item->setData(kKindRole, kind);
  const int row = LogView->rowCount();
  LogView->insertRow(row);
  LogView->setItem(row, 0, item);
  // A report at the lowest message level logs several lines per employee and day; painting the
  // window for each of them would take most of the run. A few times a second is at once to the
  // eye, and the last line is shown as soon as the program is idle again.
  if (sincePainted_.isValid() && sincePainted_.elapsed() < kPaintIntervalMs) {
    // One pending zero-delay timer is enough, because it scrolls to whichever row is last when the
    // loop next runs.
    if (!showPending_) {
      showPending_ = true;
      QTimer::singleShot(0, this, &TFormProtocol::ShowLastLine);
    }
    return;
  }
  ShowLastLine();
  // Excluding user input lets paint events through without running click or key handlers in the
  // middle of the caller's operation.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  // The gap counts from the last real painting, since the deferred path never restarts the timer.
  // Example: messages at 0, 20, 40 and 60 ms. The first paints, because the timer is not yet
  // valid. The next two only queue one scroll, and the one at 60 ms paints again.
  sincePainted_.restart();
}

void TFormProtocol::ShowLastLine() {
  // Cleared first, so that a message arriving after this scroll can queue a new one.
  showPending_ = false;
  LogView->scrollToBottom();
}

int TFormProtocol::LineCount() const { return LogView->rowCount(); }

uint8_t TFormProtocol::LineKind(int index) const {
  // index must lie in 0..LineCount()-1; the kind comes from the role set by AddMessage.
  return static_cast<uint8_t>(LogView->item(index, 0)->data(kKindRole).toUInt());
}

std::string TFormProtocol::LineText(int index) const {
  return FromQt(LogView->item(index, 0)->text());
}

void TFormProtocol::ClearLogClick() {
  const TBoxResult answer =
      MessageBox(this, {std::string(res::kClearLogQuestion), std::string(res::kClearLogCaption),
                        TBoxIcon::Question, TBoxButtons::YesNo, true});
  // Any answer other than No clears the log; setRowCount(0) deletes every item.
  if (answer != TBoxResult::No) LogView->setRowCount(0);
}

void TFormProtocol::SaveLogPopUpMenuItemClick() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Falls back to the home folder when the platform reports no documents location.
  if (folder.isEmpty()) folder = QDir::homePath();
  QFileDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(ToQt(res::kProtocolFileExtension));
  dialog.setNameFilters(FileDialogFilters(res::kProtocolFileFilter));
  dialog.setDirectory(folder);
  dialog.selectFile(ToQt(res::kProtocolFileName));
  // A cancelled dialog, or one that returns no file, writes nothing.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  SaveLog(dialog.selectedFiles().first());
}

bool TFormProtocol::SaveLog(const QString& fileName) {
  std::string bytes;
  for (int i = 0; i < LineCount(); ++i) {
    const uint8_t kind = LineKind(i);
    const res::Text format =
        res::kProtocolLineFormats[std::min<size_t>(kind, res::kProtocolLineFormats.size() - 1)];
    // Each line is formatted as UTF-8 first and then converted to code page 1251 bytes.
    bytes += platform::Utf8ToCp1251(platform::Format(format, {LineText(i)}));
    bytes += "\r\n";
  }
  // QSaveFile writes to a temporary file and replaces the target only on commit.
  QSaveFile file(fileName);
  // Short-circuit order: a failed open skips the write, and a short write skips the commit.
  const bool written = file.open(QIODevice::WriteOnly) &&
                       file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                           static_cast<qint64>(bytes.size()) &&
                       file.commit();
  if (!written) {
    const QString reason = file.errorString();
    // The reason is read before the temporary file is discarded.
    file.cancelWriting();
    ShowErrorBox(this, platform::Format(res::kProtocolSaveFailed,
                                        {FromQt(fileName), FromQt(reason)}));
  }
  return written;
}

}  // namespace app
