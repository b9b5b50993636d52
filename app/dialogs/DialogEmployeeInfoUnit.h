#pragma once
// The employee card: names, numbers, schedule flags and the access-rights tree.
#include <QDialog>

#include "model/DataInterface.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace app {

class TDialogEmployeeInfo : public QDialog {
  Q_OBJECT
 public:
  // No employee throws std::invalid_argument("Не указан сотрудник"). The tree is filled from the
  // domain's access groups and time windows.
  TDialogEmployeeInfo(QWidget* parent, const model::TEmployee* employee);

  QLabel* FullNameLabel;
  QLabel* IdLabel;
  QLabel* TNLabel;
  QLabel* FreeWorkPlanLabel;
  QLabel* OverDayForbidden;
  QTreeWidget* AccessZonesList;
  QPushButton* ButtonOk;
  QPushButton* HelpButton;
};

}  // namespace app
