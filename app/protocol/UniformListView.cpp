/*
 * Implements a list view whose rows all have one height, so a row's place follows from its number.
 * The vertical scroll bar's value is the first row in view, and RowRect, indexAt, setSelection and
 * visualRegionForSelection all convert between rows and pixels with rowHeight_. paintEvent draws
 * only the rows the dirty rectangle covers, through the item delegate. Model insertions adjust the
 * scroll range and repaint only when they land in view. Tooltips appear only for elided rows, and
 * Copy gathers the selected rows' whole texts instead of what is drawn.
 */
#include "app/protocol/UniformListView.h"

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>
#include <utility>
#include <vector>

namespace app {

namespace {

// A tooltip's text as lines no wider than `width`, broken between words where it can and anywhere
// in a word wider than that, as rich text so that nothing in it reads as markup.
QString TipText(const QString& text, const QFont& font, qreal width) {
  QStringList lines;
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    QTextLayout layout(paragraph, font);
    layout.setTextOption(option);
    layout.beginLayout();
    // Each line the layout makes is laid out at the given width, and its slice of the paragraph
    // becomes one tooltip line, so the breaks are the layout's own.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      lines << paragraph.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
  }
  // WhiteSpaceNoWrap stops the tooltip from wrapping the lines broken above a second time.
  return Qt::convertFromPlainText(lines.join(QLatin1Char('\n')), Qt::WhiteSpaceNoWrap);
}

}  // namespace

TUniformListView::TUniformListView(QWidget* parent) : QAbstractItemView(parent) {
  // Tall enough for the font or the 16-pixel icon, whichever is larger, plus 4 pixels; e.g. a
  // 13-pixel font gives 20.
  rowHeight_ = std::max(fontMetrics().height(), 16) + 4;
  setIconSize(QSize(16, 16));
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Per-item scrolling makes the scroll bar count rows, which FirstVisibleRow and scrollContentsBy
  // rely on.
  setVerticalScrollMode(ScrollPerItem);
  setTextElideMode(Qt::ElideRight);
}

int TUniformListView::RowCount() const { return model() ? model()->rowCount(rootIndex()) : 0; }

QModelIndex TUniformListView::Row(int row) const {
  return row >= 0 && row < RowCount() ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

int TUniformListView::FirstVisibleRow() const { return verticalScrollBar()->value(); }

// Only whole rows count, but at least one, so page steps are never zero; e.g. a 95-pixel viewport
// with 20-pixel rows gives 4.
int TUniformListView::VisibleRows() const { return std::max(1, viewport()->height() / rowHeight_); }

QRect TUniformListView::RowRect(int row) const {
  return QRect(0, (row - FirstVisibleRow()) * rowHeight_, viewport()->width(), rowHeight_);
}

int TUniformListView::verticalOffset() const { return FirstVisibleRow() * rowHeight_; }

QRect TUniformListView::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.parent() != rootIndex() || index.column() != 0) return QRect();
  return RowRect(index.row());
}

void TUniformListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid()) return;
  const int row = index.row();
  const int first = FirstVisibleRow();
  const int visible = VisibleRows();
  int top = first;
  switch (hint) {
    case PositionAtTop:
      top = row;
      break;
    case PositionAtBottom:
      // Puts the row on the last whole visible line; e.g. row 50 with 10 visible rows gives top
      // 41.
      top = row - visible + 1;
      break;
    case PositionAtCenter:
      top = row - visible / 2;
      break;
    case EnsureVisible:
      // Scrolls only when the row is out of view, and only as far as brings it in.
      if (row < first)
        top = row;
      else if (row >= first + visible)
        top = row - visible + 1;
      break;
  }
  verticalScrollBar()->setValue(top);  // the bar keeps it within its range
}

QModelIndex TUniformListView::indexAt(const QPoint& point) const {
  // A negative y or an x outside the viewport hits no row; a y past the last row yields an invalid
  // index through Row.
  if (point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width()) return QModelIndex();
  return Row(FirstVisibleRow() + point.y() / rowHeight_);
}

QModelIndex TUniformListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
  const int rows = RowCount();
  if (rows == 0) return QModelIndex();
  // With no current row, -1 makes MoveDown land on row 0, and MoveUp clamps to row 0.
  const int current = currentIndex().isValid() ? currentIndex().row() : -1;
  int row = current;
  switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
      row = current - 1;
      break;
    case MoveDown:
    case MoveNext:
      row = current + 1;
      break;
    case MovePageUp:
      row = current - VisibleRows();
      break;
    case MovePageDown:
      row = current + VisibleRows();
      break;
    case MoveHome:
      row = 0;
      break;
    case MoveEnd:
      row = rows - 1;
      break;
    default:
      break;
  }
  return Row(std::clamp(row, 0, rows - 1));
}

void TUniformListView::setSelection(const QRect& rect,
                                    QItemSelectionModel::SelectionFlags command) {
  const QRect r = rect.normalized();
  const int rows = RowCount();
  if (rows == 0) return;
  const int first = FirstVisibleRow();
  // Pixel rows become row numbers counted from the first visible row, clamped so a drag beyond the
  // list still selects up to its ends.
  const int top = std::clamp(first + r.top() / rowHeight_, 0, rows - 1);
  const int bottom = std::clamp(first + r.bottom() / rowHeight_, 0, rows - 1);
  selectionModel()->select(QItemSelection(Row(top), Row(bottom)), command);
}

QRegion TUniformListView::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  const int first = FirstVisibleRow();
  // One past the last whole row, so a partly shown bottom row is still repainted.
  const int last = first + VisibleRows();
  for (const QItemSelectionRange& range : selection) {
    if (range.parent() != rootIndex()) continue;
    const int top = std::max(range.top(), first);
    const int bottom = std::min(range.bottom(), last);
    if (top <= bottom)
      region += QRect(0, (top - first) * rowHeight_, viewport()->width(),
                      (bottom - top + 1) * rowHeight_);
  }
  return region;
}

void TUniformListView::updateGeometries() {
  const int rows = RowCount();
  const int visible = VisibleRows();
  // The range ends where the last page starts; e.g. 100 rows with 10 visible give 0 to 90, the
  // last row then sitting at the bottom.
  verticalScrollBar()->setRange(0, std::max(0, rows - visible));
  verticalScrollBar()->setPageStep(visible);
  verticalScrollBar()->setSingleStep(1);
  QAbstractItemView::updateGeometries();
}

void TUniformListView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const int rows = RowCount();
  const int first = FirstVisibleRow();
  const QRect area = event->rect();
  const int from = std::max(first, first + area.top() / rowHeight_);
  // Capped at the last row, so an empty model gives -1 and nothing is painted.
  const int to = std::min(rows - 1, first + area.bottom() / rowHeight_);
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const QModelIndex current = currentIndex();
  const bool focus = hasFocus();
  for (int row = from; row <= to; ++row) {
    const QModelIndex index = Row(row);
    QStyleOptionViewItem o = option;
    o.rect = RowRect(row);
    if (selectionModel() && selectionModel()->isSelected(index)) o.state |= QStyle::State_Selected;
    if (focus && index == current) o.state |= QStyle::State_HasFocus;
    itemDelegateForIndex(index)->paint(&painter, o, index);
  }
  painter.end();
  emit Painted();
}

bool TUniformListView::Elided(const QModelIndex& index) const {
  // The option is filled as for painting this row, so the style gives the same text rectangle the
  // delegate draws into.
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(index);
  option.index = index;
  option.features |= QStyleOptionViewItem::HasDisplay;
  option.text = index.data(Qt::DisplayRole).toString();
  if (!index.data(Qt::DecorationRole).isNull())
    option.features |= QStyleOptionViewItem::HasDecoration;
  const QStyle* s = style();
  // As the style lays the text out: inside its rectangle, less a margin on either side.
  const int margin = s->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
  const QRect textRect = s->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
  return option.fontMetrics.horizontalAdvance(option.text) > textRect.width() - 2 * margin;
}

bool TUniformListView::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QAbstractItemView::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = indexAt(help->pos());
  // No row under the pointer, or a row shown in full: any tooltip already up is hidden.
  if (!index.isValid() || !Elided(index)) {
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  QVariant tip = index.data(Qt::ToolTipRole);
  if (!tip.isValid()) tip = index.data(Qt::DisplayRole);
  const QScreen* screen = QGuiApplication::screenAt(help->globalPos());
  if (!screen) screen = this->screen();
  const QFontMetrics metrics(QToolTip::font());
  // The wrap width is 80% of the screen or about 100 average characters, whichever is smaller.
  const qreal width = std::min(screen->availableGeometry().width() * 0.8,
                               metrics.averageCharWidth() * 100.0);
  // Passing the row's rectangle hides the tooltip once the pointer leaves that row.
  QToolTip::showText(help->globalPos(), TipText(tip.toString(), QToolTip::font(), width),
                     viewport(), visualRect(index));
  return true;
}

QString TUniformListView::SelectedText() const {
  if (!selectionModel()) return {};
  std::vector<std::pair<int, int>> ranges;
  for (const QItemSelectionRange& range : selectionModel()->selection())
    if (range.parent() == rootIndex()) ranges.emplace_back(range.top(), range.bottom());
  // Sorting by top row puts the copied rows in list order, whatever order they were selected in.
  std::sort(ranges.begin(), ranges.end());
  QStringList lines;
  int next = 0;  // rows before it are taken already
  for (const auto& [top, bottom] : ranges) {
    // Starting at next skips rows an earlier overlapping range already took, so no row is copied
    // twice.
    for (int row = std::max(top, next); row <= bottom; ++row) {
      const QModelIndex index = Row(row);
      QVariant text = index.data(kWholeTextRole);
      if (!text.isValid()) text = index.data(Qt::DisplayRole);
      lines << text.toString();
    }
    next = std::max(next, bottom + 1);
  }
  return lines.join(QLatin1Char('\n'));
}

void TUniformListView::keyPressEvent(QKeyEvent* event) {
  if (event != QKeySequence::Copy) return QAbstractItemView::keyPressEvent(event);
  // Qt's own copy takes the current row as it is shown, which may be cut.
  const QString text = SelectedText();
  // An empty selection leaves the clipboard alone, but a selection whose lines are empty still
  // sets the clipboard to its empty text.
  if (!text.isEmpty() || (selectionModel() && selectionModel()->hasSelection()))
    QGuiApplication::clipboard()->setText(text);
  // The key is taken either way, so the base class never copies the cut display text.
  event->accept();
}

void TUniformListView::resizeEvent(QResizeEvent* event) {
  QAbstractItemView::resizeEvent(event);
  // The number of visible rows follows the height, so the scroll range and page step are
  // recomputed.
  updateGeometries();
}

// dy counts rows, so the pixels scrolled are dy row heights.
void TUniformListView::scrollContentsBy(int, int dy) { viewport()->scroll(0, dy * rowHeight_); }

void TUniformListView::rowsInserted(const QModelIndex& parent, int start, int end) {
  QAbstractItemView::rowsInserted(parent, start, end);
  if (parent != rootIndex()) return;
  updateGeometries();
  // Only rows that come into view need painting.
  if (start <= FirstVisibleRow() + VisibleRows()) viewport()->update();
}

void TUniformListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
  QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
  scheduleDelayedItemsLayout();  // the scroll range follows once they are gone
}

void TUniformListView::reset() {
  QAbstractItemView::reset();
  // A reset model may be shorter than the old scroll position, so the view goes back to the top.
  verticalScrollBar()->setValue(0);
  updateGeometries();
  viewport()->update();
}

}  // namespace app
