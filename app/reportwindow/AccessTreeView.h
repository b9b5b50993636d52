#pragma once
// Shows an employee's access-rights tree (made by the domain's FillAccessTree) in a tree widget.
#include "model/WindowHelpers.h"

class QTreeWidget;

namespace app {

void ShowAccessTree(QTreeWidget* tree, const model::TAccessTreeNode& root);

}  // namespace app
