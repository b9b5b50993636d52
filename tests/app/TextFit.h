#pragma once
// What a user sees cut short in a window: a label narrower or lower than its text, a button
// narrower than its caption, a combo box entry wider than the box's field, a column title wider
// than its column, a cell of the first rows of a list or table wider than its column; and controls
// laid over one another. Each entry names the widget's kind and the text.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QAbstractSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

namespace app {

namespace textfit {

inline std::string Describe(const char* kind, const QString& text, int needed, int has) {
  return std::string(kind) + " \"" + text.toStdString() + "\": needs " + std::to_string(needed) +
         ", has " + std::to_string(has);
}

inline void Labels(const QWidget& root, std::vector<std::string>& cut) {
  for (const QLabel* l : root.findChildren<QLabel*>()) {
    if (!l->isVisible() || l->text().isEmpty() || l->wordWrap()) continue;
    const QSize hint = l->sizeHint();
    if (l->width() < hint.width())
      cut.push_back(Describe("label", l->text(), hint.width(), l->width()));
    else if (l->height() < l->fontMetrics().height())
      cut.push_back(Describe("label (height)", l->text(), l->fontMetrics().height(), l->height()));
  }
}

inline void Buttons(const QWidget& root, std::vector<std::string>& cut) {
  for (const QAbstractButton* b : root.findChildren<QAbstractButton*>()) {
    if (!b->isVisible() || b->text().isEmpty()) continue;
    int needed = 0, has = b->width();
    if (const auto* push = qobject_cast<const QPushButton*>(b)) {
      QString text = b->text();
      text.remove(QLatin1Char('&'));
      needed = b->fontMetrics().horizontalAdvance(text);
      // The part of the button the style writes its caption in.
      QStyleOptionButton option;
      option.initFrom(b);
      option.text = b->text();
      if (push->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
      if (push->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
      has = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b).width();
    } else if (qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b)) {
      needed = b->sizeHint().width();
    } else {
      continue;
    }
    if (has < needed) cut.push_back(Describe("button", b->text(), needed, has));
  }
}

inline void ComboBoxes(const QWidget& root, std::vector<std::string>& cut) {
  for (const QComboBox* c : root.findChildren<QComboBox*>()) {
    if (!c->isVisible() || c->isEditable()) continue;
    QStyleOptionComboBox option;
    option.initFrom(c);
    option.editable = false;
    const int field = c->style()
                          ->subControlRect(QStyle::CC_ComboBox, &option,
                                           QStyle::SC_ComboBoxEditField, c)
                          .width();
    for (int i = 0; i < c->count(); ++i) {
      const int icon = c->itemIcon(i).isNull() ? 0 : c->iconSize().width() + 4;
      const int needed = c->fontMetrics().horizontalAdvance(c->itemText(i)) + icon;
      if (field < needed) cut.push_back(Describe("combo box entry", c->itemText(i), needed, field));
    }
  }
}

inline void Headers(const QWidget& root, std::vector<std::string>& cut) {
  for (const QHeaderView* h : root.findChildren<QHeaderView*>()) {
    if (!h->isVisible() || h->orientation() != Qt::Horizontal || !h->model()) continue;
    for (int i = 0; i < h->count(); ++i) {
      if (h->isSectionHidden(i)) continue;
      const int needed = h->sectionSizeHint(i);
      if (h->sectionSize(i) < needed)
        cut.push_back(Describe("column title",
                               h->model()->headerData(i, Qt::Horizontal).toString(), needed,
                               h->sectionSize(i)));
    }
  }
}

// The cells of up to `rows` items of a view (a tree's expanded children count among them).
inline void Cells(const QWidget& root, int rows, std::vector<std::string>& cut) {
  for (const QAbstractItemView* v : root.findChildren<QAbstractItemView*>()) {
    if (!v->isVisible() || !v->model()) continue;
    const auto* table = qobject_cast<const QTableView*>(v);
    const auto* tree = qobject_cast<const QTreeView*>(v);
    if (!table && !tree) continue;
    const QAbstractItemModel* model = v->model();
    int seen = 0;
    // Items in the order shown, with their depth below the top.
    std::vector<std::pair<QModelIndex, int>> stack;
    for (int r = model->rowCount() - 1; r >= 0; --r) stack.push_back({model->index(r, 0), 0});
    while (!stack.empty() && seen < rows) {
      const auto [item, depth] = stack.back();
      stack.pop_back();
      ++seen;
      for (int c = 0; c < model->columnCount(); ++c) {
        const bool hidden = table ? table->isColumnHidden(c) : tree->isColumnHidden(c);
        if (hidden) continue;
        const QModelIndex index = item.siblingAtColumn(c);
        int needed = v->sizeHintForIndex(index).width();
        int has = table ? table->columnWidth(c) : tree->columnWidth(c);
        if (table && table->showGrid()) needed += 1;
        if (tree && c == 0)
          needed += tree->indentation() * (depth + (tree->rootIsDecorated() ? 1 : 0));
        // A last column stretched over the view ends at the view's edge.
        if (tree && tree->header()->stretchLastSection() && c == model->columnCount() - 1)
          has = std::max(has, tree->viewport()->width() - tree->columnViewportPosition(c));
        if (has < needed) cut.push_back(Describe("cell", index.data().toString(), needed, has));
      }
      if (tree && tree->isExpanded(item))
        for (int r = model->rowCount(item) - 1; r >= 0; --r)
          stack.push_back({model->index(r, 0, item), depth + 1});
    }
  }
}

// Controls laid over one another: two visible controls of one parent whose places meet (the
// inner parts of composite widgets, a combo box's field or a scroll area's bars, are theirs).
inline void Overlaps(const QWidget& root, std::vector<std::string>& cut) {
  const auto control = [](const QWidget* w) {
    return w->isVisible() && !w->isWindow() &&
           (qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
            qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
            qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QProgressBar*>(w) ||
            qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QGroupBox*>(w) ||
            qobject_cast<const QTabWidget*>(w));
  };
  const auto name = [](const QWidget* w) {
    QString text;
    if (const auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
    if (const auto* g = qobject_cast<const QGroupBox*>(w)) text = g->title();
    return std::string(w->metaObject()->className()) + " \"" + text.toStdString() + "\"";
  };
  std::vector<const QWidget*> parents = {&root};
  for (const QWidget* w : root.findChildren<QWidget*>()) parents.push_back(w);
  for (const QWidget* parent : parents) {
    // Composite widgets lay out their own parts.
    if (parent != &root && control(parent) && !qobject_cast<const QGroupBox*>(parent) &&
        !qobject_cast<const QTabWidget*>(parent))
      continue;
    std::vector<const QWidget*> children;
    for (const QWidget* c : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (control(c)) children.push_back(c);
    for (size_t i = 0; i < children.size(); ++i)
      for (size_t j = i + 1; j < children.size(); ++j)
        if (children[i]->geometry().intersects(children[j]->geometry()))
          cut.push_back("overlap: " + name(children[i]) + " and " + name(children[j]));
  }
}

}  // namespace textfit

// Everything cut short in the window, the cells of the first `rows` items of its views included.
// A text cut short in several places is named once.
inline std::vector<std::string> CutTexts(const QWidget& root, int rows) {
  std::vector<std::string> cut;
  textfit::Labels(root, cut);
  textfit::Buttons(root, cut);
  textfit::ComboBoxes(root, cut);
  textfit::Headers(root, cut);
  textfit::Cells(root, rows, cut);
  std::vector<std::string> once;
  for (std::string& c : cut)
    if (std::find(once.begin(), once.end(), c) == once.end()) once.push_back(std::move(c));
  return once;
}

// Controls of the window laid over one another.
inline std::vector<std::string> OverlappingControls(const QWidget& root) {
  std::vector<std::string> overlaps;
  textfit::Overlaps(root, overlaps);
  return overlaps;
}

}  // namespace app
