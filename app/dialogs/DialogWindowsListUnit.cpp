/*
 * Shows the caller's child windows as a one-column list and lets the user pick one or close them.
 * The caller fills the list with AddWindow and points ChildWindows at the main window's child
 * list, in the same order, because every button uses one position for both. OK, double-click and
 * Close window act only on a selected row. Closing removes a row only when its window really
 * closed, so the rows keep matching ChildWindows.
 */
#include "app/dialogs/DialogWindowsListUnit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/common/AppGlobals.h"
#include "app/common/Help.h"
#include "qttext/QtText.h"
#include "qttext/WindowTitle.h"
#include "resources/AppStrings.h"

namespace app {

using qttext::ToQt;

TDialogWindowList::TDialogWindowList(QWidget* parent) : QDialog(parent) {
  setWindowTitle(ToQt(res::kWindowListCaption));
  SetInterfaceFont(this);
  resize(417, 186);
  qttext::FitToTitle(*this);

  WindowList = new QTreeWidget(this);
  WindowList->setColumnCount(1);
  WindowList->setHeaderLabels({ToQt(res::kWindowListColumn)});
  WindowList->setHeaderHidden(true);
  WindowList->setRootIsDecorated(false);
  WindowList->setSelectionMode(QAbstractItemView::SingleSelection);
  WindowList->setSelectionBehavior(QAbstractItemView::SelectRows);
  WindowList->setEditTriggers(QAbstractItemView::NoEditTriggers);

  OkButton = new QPushButton(ToQt(res::kButtonOk), this);
  CancelButton = new QPushButton(ToQt(res::kButtonCancel), this);
  CloseWindow = new QPushButton(ToQt(res::kCloseWindowButton), this);
  CloseAllButton = new QPushButton(ToQt(res::kCloseAllButton), this);
  HelpButton = new QPushButton(ToQt(res::kHelpButton), this);
  OkButton->setDefault(true);

  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {OkButton, CancelButton, CloseWindow, CloseAllButton, HelpButton})
    buttons->addWidget(b);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(WindowList, 1);
  layout->addLayout(buttons);

  connect(WindowList, &QTreeWidget::itemSelectionChanged, this,
          &TDialogWindowList::WindowListChange);
  // The same guard as OkButtonClick: an accepted dialog always leaves SelectedIndex() at a row for
  // the caller.
  connect(WindowList, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (SelectedIndex() >= 0) accept();
  });
  connect(OkButton, &QPushButton::clicked, this, &TDialogWindowList::OkButtonClick);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(CloseWindow, &QPushButton::clicked, this, &TDialogWindowList::CloseWindowClick);
  connect(CloseAllButton, &QPushButton::clicked, this, &TDialogWindowList::CloseAllButtonClick);
  connect(HelpButton, &QPushButton::clicked, this,
          [this] { ShowHelp(kHelpShowTopic, std::string(res::kHelpWindowDialog), this); });
  // Nothing is selected yet, so this disables OK and Close window from the start.
  WindowListChange();
}

void TDialogWindowList::AddWindow(const QIcon& icon, const QString& caption) {
  auto* item = new QTreeWidgetItem(WindowList, QStringList{caption});
  item->setIcon(0, icon);
  // Before the dialog is shown the viewport has no final width, so the column only fills it for
  // now and showEvent measures the captions later; while visible, each new caption is fitted at
  // once.
  if (isVisible())
    FitEntries();
  else
    WindowList->setColumnWidth(0, WindowList->viewport()->width() - 4);
}

void TDialogWindowList::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FitEntries();  // the list has its real width only now
}

void TDialogWindowList::FitEntries() {
  int needed = 0;
  for (int row = 0; row < WindowList->topLevelItemCount(); ++row)
    needed = std::max(needed,
                      WindowList->sizeHintForIndex(WindowList->model()->index(row, 0)).width());
  // The column has the viewport width less 4. With the widest caption at 500 pixels and a viewport
  // 380 wide, 124 are missing, and the dialog at 417 grows to 541 unless the screen's available
  // width is smaller.
  const int missing = needed - (WindowList->viewport()->width() - 4);
  if (missing > 0) {
    int wide = width() + missing;
    if (const QScreen* s = screen()) wide = std::min(wide, s->availableGeometry().width());
    resize(wide, height());
  }
  // The column is never narrower than the viewport, so short captions still fill the row; when the
  // screen limited the growth, the column stays wider than the view.
  WindowList->setColumnWidth(0, std::max(needed, WindowList->viewport()->width() - 4));
}

int TDialogWindowList::SelectedIndex() const {
  const auto selected = WindowList->selectedItems();
  return selected.isEmpty() ? -1 : WindowList->indexOfTopLevelItem(selected.first());
}

void TDialogWindowList::WindowListChange() {
  const bool selected = SelectedIndex() >= 0;
  OkButton->setEnabled(selected);
  CloseWindow->setEnabled(selected);
}

void TDialogWindowList::OkButtonClick() {
  if (SelectedIndex() >= 0) accept();  // without a selection the dialog stays open
}

bool TDialogWindowList::CloseChild(int index) {
  // Without a child list, or with a position outside it, there is nothing to close.
  if (!ChildWindows || index < 0 || index >= ChildWindows->size()) return false;
  QMdiSubWindow* window = ChildWindows->at(index);
  window->close();
  // A window that closed has left the list; one that refused is still there.
  return !ChildWindows->contains(window);
}

void TDialogWindowList::CloseWindowClick() {
  const int index = SelectedIndex();
  if (index < 0) return;
  // The row goes only with its window, so a window that refused to close keeps its row and stays
  // selectable.
  if (CloseChild(index)) delete WindowList->takeTopLevelItem(index);
  // Close all stays usable only while rows remain.
  CloseAllButton->setEnabled(WindowList->topLevelItemCount() > 0);
}

void TDialogWindowList::CloseAllButtonClick() {
  // Stops at the first window that refuses to close, which keeps its item and those after it.
  while (ChildWindows && !ChildWindows->isEmpty() && WindowList->topLevelItemCount() > 0) {
    if (!CloseChild(0)) break;
    delete WindowList->takeTopLevelItem(0);
  }
  CloseAllButton->setEnabled(WindowList->topLevelItemCount() > 0);
}

}  // namespace app
