/*
 * Lets the user pick which visible fields of a data set to export and the header each one gets.
 * FillFields fills a two-column list whose rows all start checked, with the header text in column
 * 0 (editable) and the field label in column 1 (read-only). The tool buttons clear, set or invert
 * the checks through SetChecks, and releasing F2 on the list edits the selected header. OK accepts
 * only when at least one row is checked. The caller then reads Columns().
 */
#include "export/DialogExportFilter.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "qttext/QtText.h"
#include "qttext/WindowTitle.h"
#include "resources/AppStrings.h"

namespace exporting {

using qttext::ToQt;

namespace {

// The field column is for reference only: it never opens an editor.
class TReadOnlyDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // A null editor keeps column 1 from opening an editor, even though every item carries
  // ItemIsEditable.
  QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override {
    return nullptr;
  }
};

// The fixed 26×26 size keeps the button row the same whether or not the icon file exists.
QToolButton* MakeToolButton(QWidget* parent, const char* name, const char* icon) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  // The pictures are the program's own resources; a build without them shows plain buttons.
  if (const QString file = QString::fromLatin1(icon); QFile::exists(file))
    button->setIcon(QIcon(file));
  button->setFixedSize(26, 26);
  return button;
}

}  // namespace

TDialogExport::TDialogExport(QWidget* parent) : QDialog(parent) {
  setWindowTitle(ToQt(res::kExportDialogCaption));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  // The height stays fixed. FitColumns later sets the width, never below kDesignedWidth.
  setFixedSize(kDesignedWidth, 285);
  qttext::FitToTitle(*this);

  auto* prompt = new QLabel(ToQt(res::kExportDialogPrompt), this);
  prompt->setWordWrap(true);
  auto* listLabel = new QLabel(ToQt(res::kExportDialogListLabel), this);

  FieldsList = new QTreeWidget(this);
  FieldsList->setObjectName(QStringLiteral("FieldsList"));
  FieldsList->setColumnCount(2);
  FieldsList->setHeaderLabels({ToQt(res::kExportColumnHeader), ToQt(res::kExportColumnField)});
  FieldsList->setRootIsDecorated(false);
  FieldsList->setSelectionBehavior(QAbstractItemView::SelectRows);
  FieldsList->setSelectionMode(QAbstractItemView::SingleSelection);
  // Clicking an already selected row edits its header, and F2 is handled separately in
  // FieldsListKeyUp.
  FieldsList->setEditTriggers(QAbstractItemView::SelectedClicked);
  FieldsList->setItemDelegateForColumn(1, new TReadOnlyDelegate(FieldsList));
  QHeaderView* header = FieldsList->header();
  // The sections cannot be clicked or resized by the user, so their widths come only from
  // FitColumns.
  header->setSectionsClickable(false);
  header->setStretchLastSection(false);
  header->setSectionResizeMode(QHeaderView::Fixed);
  header->resizeSection(0, kColumnWidth);
  header->resizeSection(1, kColumnWidth);
  listLabel->setBuddy(FieldsList);
  // The filter lets the dialog see the list's key releases.
  FieldsList->installEventFilter(this);

  DeSelectAllButton = MakeToolButton(this, "DeSelectAllButton", ":/icons/deselect_all.svg");
  SelectAllButton = MakeToolButton(this, "SelectAllButton", ":/icons/select_all.svg");
  InvertButton = MakeToolButton(this, "InvertButton", ":/icons/invert.svg");
  OKButton = new QPushButton(ToQt(res::kButtonOk), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setDefault(true);
  CancelButton = new QPushButton(ToQt(res::kButtonCancel), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(DeSelectAllButton);
  buttons->addWidget(SelectAllButton);
  buttons->addWidget(InvertButton);
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(prompt);
  layout->addWidget(listLabel);
  layout->addWidget(FieldsList, 1);
  layout->addLayout(buttons);

  connect(OKButton, &QPushButton::clicked, this, &TDialogExport::OKButtonClick);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);  // Esc as well
  connect(DeSelectAllButton, &QToolButton::clicked, this, &TDialogExport::DeSelectAllButtonClick);
  connect(SelectAllButton, &QToolButton::clicked, this, &TDialogExport::SelectAllButtonClick);
  connect(InvertButton, &QToolButton::clicked, this, &TDialogExport::InvertButtonClick);
}

// The list is cleared first, so a repeat call replaces the rows. Hidden fields are skipped, so row
// i need not be field i of the data set. Both columns start with the display label, and only
// column 0 can later change.
void TDialogExport::FillFields(const platform::TDataSet& dataSet) {
  FieldsList->clear();
  for (int i = 0; i < dataSet.FieldCount(); ++i) {
    const platform::TField& field = dataSet.Fields(i);
    if (!field.Visible) continue;
    auto* item = new QTreeWidgetItem(FieldsList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
    item->setCheckState(0, Qt::Checked);
    item->setText(0, ToQt(field.DisplayLabel()));
    item->setText(1, ToQt(field.DisplayLabel()));
  }
  FitColumns();
}

void TDialogExport::FitColumns() {
  // Each column as designed, or as wide as its longest title with the check box before it; the
  // dialog widens so that the list shows both columns whole beside its scroll bar, and for its
  // own title.
  QHeaderView* header = FieldsList->header();
  const QAbstractItemView* view = FieldsList;  // the tree's own measure, public through its base
  int columns = 0;
  // Each column gets the largest of the designed width, its content hint and its header hint.
  for (int c = 0; c < 2; ++c) {
    header->resizeSection(c, std::max({kColumnWidth, view->sizeHintForColumn(c),
                                       header->sectionSizeHint(c)}));
    columns += header->sectionSize(c);
  }
  const QMargins margins = layout()->contentsMargins();
  // The frame counts on both sides, and the scroll bar's width is reserved whether or not the bar
  // is shown.
  const int list = columns + 2 * FieldsList->frameWidth() +
                   FieldsList->verticalScrollBar()->sizeHint().width();
  setFixedWidth(std::max(
      {kDesignedWidth, list + margins.left() + margins.right(), qttext::TitleBarWidth(*this)}));
}

// Rows come in list order, with the possibly edited column 0 text. Unchecked rows are included
// with Checked false.
std::vector<TExportColumn> TDialogExport::Columns() const {
  std::vector<TExportColumn> columns;
  for (int i = 0; i < FieldsList->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = FieldsList->topLevelItem(i);
    columns.push_back({item->text(0).toStdString(), item->checkState(0) == Qt::Checked});
  }
  return columns;
}

// The dialog stays open when nothing is checked.
void TDialogExport::OKButtonClick() {
  for (const TExportColumn& column : Columns())
    if (column.Checked) {
      accept();
      return;
    }
  const std::string text(res::kExportNoColumns), caption(res::kExportNoColumnsCaption);
  // When ShowBox is set, it replaces the modal message box.
  if (ShowBox)
    ShowBox(text, caption);
  else
    QMessageBox::critical(this, ToQt(caption), ToQt(text));
}

// rule receives a row's current checked state and returns the new one.
void TDialogExport::SetChecks(const std::function<bool(bool)>& rule) {
  for (int i = 0; i < FieldsList->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = FieldsList->topLevelItem(i);
    item->setCheckState(0, rule(item->checkState(0) == Qt::Checked) ? Qt::Checked : Qt::Unchecked);
  }
}

void TDialogExport::DeSelectAllButtonClick() {
  SetChecks([](bool) { return false; });
}

void TDialogExport::SelectAllButtonClick() {
  SetChecks([](bool) { return true; });
}

void TDialogExport::InvertButtonClick() {
  SetChecks([](bool checked) { return !checked; });
}

void TDialogExport::FieldsListKeyUp(QKeyEvent* event) {
  // Only a plain, non-repeated F2 counts, and only when the current row is also selected. Only
  // column 0 is edited.
  if (event->key() != Qt::Key_F2 || event->isAutoRepeat()) return;
  if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) return;
  if (QTreeWidgetItem* item = FieldsList->currentItem(); item && item->isSelected())
    FieldsList->editItem(item, 0);
}

bool TDialogExport::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FieldsList && event->type() == QEvent::KeyRelease)
    FieldsListKeyUp(static_cast<QKeyEvent*>(event));
  // The base result is returned, so the list still receives the key and the filter only observes
  // it.
  return QDialog::eventFilter(watched, event);
}

}  // namespace exporting
