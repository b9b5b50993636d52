#pragma once
// A list view of rows of one height, for models of millions of rows that grow while shown: where
// a row lies is worked out from its number, so adding rows, scrolling and painting cost the same
// however many there are (Qt's list and table views keep a layout entry per row and redo it as
// rows come). It scrolls a row at a time, shows the first column only and elides long texts; a
// row whose text does not fit shows it in its tooltip, and Ctrl+C copies the selected rows whole.
#include <QAbstractItemView>

namespace app {

class TUniformListView : public QAbstractItemView {
  Q_OBJECT
 public:
  // A model that cuts what its rows show gives the whole text under this role, for copying; the
  // tooltip of a row that does not fit is its ToolTipRole, else its text.
  static constexpr int kWholeTextRole = Qt::UserRole + 0x100;

  explicit TUniformListView(QWidget* parent = nullptr);

  int RowHeight() const { return rowHeight_; }
  // The first row in view and how many fit whole.
  int FirstVisibleRow() const;
  int VisibleRows() const;

  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;

  // The selected rows in their order, one a line, each whole.
  QString SelectedText() const;

 signals:
  // A painting of the rows has ended.
  void Painted();

 protected:
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override { return 0; }
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex&) const override { return false; }
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;

  void updateGeometries() override;
  void paintEvent(QPaintEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void rowsInserted(const QModelIndex& parent, int start, int end) override;
  void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
  void reset() override;

 private:
  int RowCount() const;
  QModelIndex Row(int row) const;
  QRect RowRect(int row) const;
  // Whether the row's text is wider than the row shows it.
  bool Elided(const QModelIndex& index) const;

  int rowHeight_ = 0;
};

}  // namespace app
