/*
 * Shows one employee read-only in a resizable card. Selectable labels hold the full name, the ID,
 * the tab number and two schedule flags; below them is a tree of access rights built from the
 * domain's access groups and time windows. Every value is set once in the constructor, and nothing
 * is written back to the employee.
 */
#include "app/dialogs/DialogEmployeeInfoUnit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "app/common/AppGlobals.h"
#include "app/common/Help.h"
#include "app/reportwindow/AccessTreeView.h"
#include "qttext/QtText.h"
#include "qttext/WindowTitle.h"
#include "resources/AppStrings.h"

namespace app {

using qttext::ToQt;

TDialogEmployeeInfo::TDialogEmployeeInfo(QWidget* parent, const model::TEmployee* employee)
    : QDialog(parent) {
  // Checked before any child widget is made or any field is read.
  if (!employee) throw std::invalid_argument(std::string(res::kNoEmployee));
  setWindowTitle(ToQt(res::kEmployeeCaption));
  // Drops the title-bar help button; help comes from HelpButton.
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setMinimumSize(310, 350);
  resize(360, 440);
  qttext::FitToTitle(*this);

  auto* pages = new QTabWidget(this);
  auto* page = new QWidget;
  pages->addTab(page, ToQt(res::kEmployeePage));

  // Value labels can be selected with the mouse, so their text can be copied.
  const auto value = [page] {
    auto* label = new QLabel(page);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
  };
  FullNameLabel = value();
  IdLabel = value();
  TNLabel = value();
  FreeWorkPlanLabel = value();
  OverDayForbidden = value();
  AccessZonesList = new QTreeWidget(page);
  AccessZonesList->setHeaderHidden(true);
  AccessZonesList->setRootIsDecorated(true);
  AccessZonesList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  AccessZonesList->setSelectionBehavior(QAbstractItemView::SelectRows);

  auto* form = new QFormLayout;
  form->addRow(ToQt(res::kEmployeeFullName), FullNameLabel);
  form->addRow(ToQt(res::kEmployeeId), IdLabel);
  form->addRow(ToQt(res::kEmployeeTabNumber), TNLabel);
  form->addRow(ToQt(res::kEmployeeFreeWorkPlan), FreeWorkPlanLabel);
  form->addRow(ToQt(res::kEmployeeOverDay), OverDayForbidden);
  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->addLayout(form);
  pageLayout->addWidget(new QLabel(ToQt(res::kEmployeeZones), page));
  pageLayout->addWidget(AccessZonesList, 1);

  ButtonOk = new QPushButton(ToQt(res::kEmployeeOk), this);
  HelpButton = new QPushButton(ToQt(res::kEmployeeHelp), this);
  ButtonOk->setDefault(true);
  connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(HelpButton, &QPushButton::clicked, this,
          [this] { ShowHelp(kHelpShowTopic, std::string(res::kHelpEmployeeInfo), this); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ButtonOk);
  buttons->addWidget(HelpButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages, 1);
  layout->addLayout(buttons);

  FullNameLabel->setText(ToQt(employee->FullFIO));
  IdLabel->setText(QString::number(employee->ID));
  TNLabel->setText(QString::number(employee->TabNumber));
  // The two flags read opposite ways: FreeWorkPlan true shows allowed, while OverDayForbidden true
  // shows forbidden.
  FreeWorkPlanLabel->setText(ToQt(employee->FreeWorkPlan ? res::kAllowed : res::kForbidden));
  OverDayForbidden->setText(ToQt(employee->OverDayForbidden ? res::kForbidden : res::kAllowed));
  ShowAccessTree(AccessZonesList,
                 model::FillAccessTree(Domain().AccessGroups, employee, Domain().TimeWindows));
  // A long full name widens the card rather than being cut short (within the screen).
  int wide = std::max(width(), sizeHint().width());
  // For example, a size hint of 520 against the initial 360 widens the card to 520, but on a
  // screen 480 wide only to 480; the height stays as it is.
  if (const QScreen* s = screen()) wide = std::min(wide, s->availableGeometry().width());
  resize(wide, height());
}

}  // namespace app
