#include "app/reportwindow/AccessTreeView.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <vector>

#include "app/common/Images.h"
#include "qttext/QtText.h"

namespace app {

using qttext::ToQt;

namespace {

QTreeWidgetItem* MakeItem(const model::TAccessTreeNode& node) {
  auto* item = new QTreeWidgetItem(QStringList{ToQt(node.Text)});
  item->setIcon(0, AccessTreeIcon(node.ImageIndex));
  for (const auto& child : node.Children) item->addChild(MakeItem(child));
  return item;
}

void Expand(QTreeWidgetItem* item, const model::TAccessTreeNode& node) {
  item->setExpanded(node.Expanded);
  for (int i = 0; i < item->childCount(); ++i)
    Expand(item->child(i), node.Children[static_cast<size_t>(i)]);
}

}  // namespace

void ShowAccessTree(QTreeWidget* tree, const model::TAccessTreeNode& root) {
  // The column is as wide as its longest entry (a zone's name is never cut short); the view
  // scrolls sideways when it is narrower.
  tree->header()->setStretchLastSection(false);
  tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  tree->setUpdatesEnabled(false);
  tree->clear();
  QTreeWidgetItem* top = MakeItem(root);
  tree->addTopLevelItem(top);
  Expand(top, root);  // items expand only once they are in the tree
  tree->scrollToItem(top);
  tree->setUpdatesEnabled(true);
}

}  // namespace app
