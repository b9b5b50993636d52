// The parameter panel's people page: the department chooser, the people of the chosen department
// with their check boxes, the buttons that check them, and the incremental search by name.
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/common/AppGlobals.h"
#include "app/common/Images.h"
#include "app/common/MessageBox.h"
#include "app/paramspanel/ParamsPanel.h"
#include "model/ErrorText.h"
#include "model/uparams.h"
#include "platform/TextFormat.h"
#include "qttext/QtText.h"
#include "resources/AppStrings.h"

namespace app {

using qttext::ToQt;

namespace {

// A key whose code stands for a letter (the keyboard's letter keys in any layout).
bool IsLetterKey(int key) {
  // Qt gives special keys such as Backspace codes above the Unicode range, so the bound check
  // rejects them before the code is tested as a code point. A zero or negative key is never a
  // letter.
  return key > 0 && key < 0x110000 && QChar::isLetter(static_cast<char32_t>(key));
}

}  // namespace

// Page "Сотрудники": department, people, selection buttons, search.
void TParamsPanel::BuildPeoplePage() {
  // Every widget of the page is a child of peoples_, which must already exist when this runs.
  auto* people = new QVBoxLayout(peoples_);
  people->setContentsMargins(4, 6, 4, 4);
  auto* deptLabel = new QLabel(ToQt(res::kDeptDescLabel), peoples_);
  deptsList_ = new QComboBox(peoples_);
  deptLabel->setBuddy(deptsList_);
  people->addWidget(deptLabel);
  people->addWidget(deptsList_);
  // The count starts at zero. DeptsListChange writes the real count after each rebuild.
  peoplesCount_ = new QLabel(ToQt(platform::Format(res::kPeoplesCount, {0})), peoples_);
  people->addWidget(peoplesCount_);
  peoplesList_ = new QTreeWidget(peoples_);
  peoplesList_->setColumnCount(2);
  peoplesList_->setHeaderLabels({ToQt(res::kColumnTabNumber), ToQt(res::kColumnName)});
  peoplesList_->setRootIsDecorated(false);
  // With single selection, SelectedEmployeeIndex can take the first selected item as the only one.
  peoplesList_->setSelectionMode(QAbstractItemView::SingleSelection);
  peoplesList_->setSelectionBehavior(QAbstractItemView::SelectRows);
  peoplesList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Sorting stays off, so the rows keep the domain's employee order, and PeopleSelection hands
  // that order to the report.
  peoplesList_->setSortingEnabled(false);
  peoplesList_->header()->setSectionsClickable(false);
  peoplesList_->header()->setStretchLastSection(false);  // FitPeopleColumns sizes the names
  // This is only a starting width; FitPeopleColumns sizes both columns after every fill.
  peoplesList_->setColumnWidth(0, 55);
  // The custom policy makes the list emit customContextMenuRequested with viewport coordinates,
  // which PopupEmployeeContext tests against items and maps to the screen.
  peoplesList_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The filter on the list feeds its key presses to the incremental search. The filter on the
  // viewport lets a resize refit the columns.
  peoplesList_->installEventFilter(this);
  peoplesViewport_ = peoplesList_->viewport();
  peoplesViewport_->installEventFilter(this);
  peoplesCount_->setBuddy(peoplesList_);
  people->addWidget(peoplesList_, 1);

  auto* buttons = new QHBoxLayout;
  // Builds the three check-mark buttons with the same width, tip, status tip and icon. Only the
  // hint and the icon name differ.
  const auto selectButton = [this](const res::Text& hint, const char* icon) {
    auto* b = new QToolButton(peoples_);
    b->setToolTip(ToQt(hint));
    b->setStatusTip(ToQt(hint));
    b->setIcon(ResourceIcon(icon));
    b->setFixedWidth(50);
    return b;
  };
  selectAllButton_ = selectButton(res::kSelectAllHint, "select_all");
  deSelectAllButton_ = selectButton(res::kDeSelectAllHint, "deselect_all");
  invertButton_ = selectButton(res::kInvertHint, "invert");
  for (QToolButton* b : {selectAllButton_, deSelectAllButton_, invertButton_})
    buttons->addWidget(b);
  buttons->addStretch();
  people->addLayout(buttons);

  // The search panel stays hidden until a letter or digit is typed in the list. Its edit is
  // read-only and takes no focus, so keys keep reaching the list, whose filter builds the text.
  findPanel_ = new QWidget(peoples_);
  auto* find = new QHBoxLayout(findPanel_);
  find->setContentsMargins(0, 0, 0, 0);
  find->addWidget(new QLabel(ToQt(res::kFindLabel), findPanel_));
  findName_ = new QLineEdit(findPanel_);
  findName_->setReadOnly(true);
  findName_->setFocusPolicy(Qt::NoFocus);
  find->addWidget(findName_, 1);
  findPanel_->hide();
  people->addWidget(findPanel_);
}

void TParamsPanel::ConnectPeoplePage() {
  // Every change of department, including one made by the user, rebuilds the people list from the
  // domain.
  connect(deptsList_, &QComboBox::currentIndexChanged, this, &TParamsPanel::DeptsListChange);
  connect(selectAllButton_, &QToolButton::clicked, this, [this] { SetAllChecks(Qt::Checked); });
  connect(deSelectAllButton_, &QToolButton::clicked, this, [this] { SetAllChecks(Qt::Unchecked); });
  connect(invertButton_, &QToolButton::clicked, this, [this] {
    for (int i = 0; i < peoplesList_->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = peoplesList_->topLevelItem(i);
      // Anything not checked becomes checked, so a partially checked item turns checked.
      item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
  });
  connect(findName_, &QLineEdit::textChanged, this, &TParamsPanel::FindNameChange);
  connect(peoplesList_, &QTreeWidget::customContextMenuRequested, this,
          &TParamsPanel::PopupEmployeeContext);
  // A double click opens the same menu at the pointer. The pointer is turned into viewport
  // coordinates so the over-an-item test applies as for a right click.
  connect(peoplesList_, &QTreeWidget::itemDoubleClicked, this, [this] {
    PopupEmployeeContext(peoplesList_->viewport()->mapFromGlobal(QCursor::pos()));
  });
}

void TParamsPanel::SetAllChecks(Qt::CheckState state) {
  for (int i = 0; i < peoplesList_->topLevelItemCount(); ++i)
    peoplesList_->topLevelItem(i)->setCheckState(0, state);
}

// ---------------------------------------------------------------------------------------------
// Departments and people

void TParamsPanel::FillDepartments() {
  // Clearing and refilling would move the current index several times, and each move would rebuild
  // the people list. With the signals blocked, this method never rebuilds the list itself.
  const QSignalBlocker block(deptsList_);
  deptsList_->clear();
  deptsList_->addItem(ToQt(res::kAllDepartments));
  // Each item knows its department by ID: the domain's list may be loaded anew before the panel
  // shows it.
  for (const model::TDivisionInfo& d : Domain().Departments) deptsList_->addItem(ToQt(d.Name), d.ID);
  // Item 0 is the all-departments entry.
  deptsList_->setCurrentIndex(0);
}

const model::TDivisionInfo* TParamsPanel::SelectedDivision() const {
  // Index 0 (all departments) and -1 (an empty combo) both mean no single department.
  if (deptsList_->currentIndex() <= 0) return nullptr;
  const QVariant id = deptsList_->currentData();
  // Item 0 carries no data, so its variant is invalid.
  if (!id.isValid()) return nullptr;
  const std::vector<model::TDivisionInfo>& departments = Domain().Departments;
  // The department is looked up by the stored ID rather than by combo position, because the
  // domain's list may have been reloaded since the fill. An ID no longer present gives null.
  const auto it = std::find_if(departments.begin(), departments.end(),
                               [&](const model::TDivisionInfo& d) { return d.ID == id.toInt(); });
  return it == departments.end() ? nullptr : &*it;
}

void TParamsPanel::DeptsListChange() {
  // Painting is off while the rows are replaced. It is turned back on after the try block, so even
  // a failed rebuild leaves the list painting.
  peoplesList_->setUpdatesEnabled(false);
  try {
    peoplesList_->clear();
    const bool all = deptsList_->currentIndex() <= 0;
    const model::TDivisionInfo* division = SelectedDivision();
    const model::TEmployeeList& employees = Domain().Employees;
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < employees.Count(); ++i) {
      const model::TEmployee& e = employees.Items(i);
      if (!all && division && division->ID != e.Section) continue;
      auto* item = new QTreeWidgetItem(QStringList{QString::number(e.TabNumber), QString()});
      // The row remembers its index in the domain's employees. ShowPeopleNames, PeopleSelection
      // and SelectedEmployeeIndex read it back from here.
      item->setData(0, Qt::UserRole, i);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      // Setting a state is what makes the check box appear, and every person starts unchecked.
      item->setCheckState(0, Qt::Unchecked);
      ShowPeopleName(item, e, programParams_.GetFullFIO());
      items.append(item);
    }
    // Adding all the rows in one call avoids inserting them one at a time.
    peoplesList_->addTopLevelItems(items);
    FitPeopleColumns();
    peoplesCount_->setText(
        ToQt(platform::Format(res::kPeoplesCount, {peoplesList_->topLevelItemCount()})));
  } catch (...) {
    // Any exception is reported in a box that names the department change as the failed operation,
    // and the method then goes on.
    ShowUnexpectedErrorBox(this, std::string(res::kOperationDeptChange),
                           std::string(res::kMainWindowName), model::CurrentExceptionText());
  }
  peoplesList_->setUpdatesEnabled(true);
}

void TParamsPanel::ShowPeopleName(QTreeWidgetItem* item, const model::TEmployee& e,
                                  bool fullNames) const {
  const std::string& name = fullNames ? e.FullFIO : e.FIO;
  item->setText(1, ToQt(name));
  // With every department listed the tip says where the employee works.
  QString tip;
  // With a single department chosen, the tip stays empty. That also clears a tip left from an
  // earlier all-departments listing.
  if (deptsList_->currentIndex() <= 0)
    tip = ToQt(platform::Format(res::kPeopleTip, {name, e.DepName, e.Company}));
  item->setToolTip(0, tip);
  item->setToolTip(1, tip);
}

void TParamsPanel::ShowPeopleNames(bool fullNames) {
  peoplesList_->setUpdatesEnabled(false);
  const model::TEmployeeList& employees = Domain().Employees;
  for (int i = 0; i < peoplesList_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = peoplesList_->topLevelItem(i);
    const int index = item->data(0, Qt::UserRole).toInt();
    // The domain's list may have shrunk since the rows were built. A row whose index is out of
    // range keeps its old text.
    if (index >= 0 && index < employees.Count())
      ShowPeopleName(item, employees.Items(index), fullNames);
  }
  FitPeopleColumns();
  peoplesList_->setUpdatesEnabled(true);
}

void TParamsPanel::FitPeopleColumns() {
  // The check box with the longest tab number, and the longest name: a name column wider than
  // the list scrolls sideways rather than cutting names short; a narrower one fills the list.
  peoplesList_->resizeColumnToContents(0);
  peoplesList_->resizeColumnToContents(1);
  // For example, with a 180-pixel viewport and a 55-pixel first column, rest is 125. A 90-pixel
  // name column widens to 125, while a 160-pixel one stays and scrolls sideways.
  const int rest = peoplesList_->viewport()->width() - peoplesList_->columnWidth(0);
  if (peoplesList_->columnWidth(1) < rest) peoplesList_->setColumnWidth(1, rest);
}

void TParamsPanel::ApplyShowPeopleStatus(bool show) {
  // A zero icon size hides the status icons without removing them from the items. The update
  // repaints the list at once.
  peoplesList_->setIconSize(show ? QSize(16, 16) : QSize(0, 0));
  peoplesList_->viewport()->update();
}

std::vector<model::TSelectionItem> TParamsPanel::PeopleSelection() const {
  std::vector<model::TSelectionItem> items;
  for (int i = 0; i < peoplesList_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = peoplesList_->topLevelItem(i);
    // Unchecked people are included too, each with its check flag and its domain index.
    items.push_back({item->checkState(0) == Qt::Checked, item->data(0, Qt::UserRole).toInt()});
  }
  return items;
}

int TParamsPanel::SelectedEmployeeIndex() const {
  const QList<QTreeWidgetItem*> selected = peoplesList_->selectedItems();
  return selected.isEmpty() ? -1 : selected.first()->data(0, Qt::UserRole).toInt();
}

void TParamsPanel::PopupEmployeeContext(const QPoint& viewportPos) {
  // Only over an employee: a click on empty space shows nothing.
  if (!peoplesList_->itemAt(viewportPos)) return;
  emit EmployeeContextRequested(peoplesList_->viewport()->mapToGlobal(viewportPos));
}

// ---------------------------------------------------------------------------------------------
// Incremental search: letters and digits typed in the list gather in the search panel, and the
// first name that starts with them is selected.

bool TParamsPanel::PeoplesListKeyPress(QKeyEvent* event) {
  const int key = event->key();
  // Any key other than a letter key or Backspace ends the search. A digit is not a letter key: it
  // first hides the panel, then starts a new search holding that digit alone.
  if (findPanel_->isVisible() && !IsLetterKey(key) && key != Qt::Key_Backspace) HidePeopleSearch();
  // Ctrl and Alt combinations go to the list's own handling.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  const QString text = event->text();
  if (key == Qt::Key_Backspace) {
    // Without an active search, Backspace is left to the list.
    if (!findPanel_->isVisible()) return false;
    QString find = findName_->text();
    find.chop(1);
    // Setting the text runs FindNameChange. Backspacing to an empty text selects the first person,
    // and the key is swallowed.
    findName_->setText(find);
    findName_->setCursorPosition(static_cast<int>(find.size()));
    return true;
  }
  // Only a single letter or digit character feeds the search. Arrows and the like move through the
  // list as usual.
  if (text.size() != 1 || !text.at(0).isLetterOrNumber()) return false;
  if (findPanel_->isVisible()) {
    findName_->setText(findName_->text() + text);
  } else {
    findName_->setText(text);
    findPanel_->show();
  }
  findName_->setCursorPosition(static_cast<int>(findName_->text().size()));
  return true;
}

void TParamsPanel::FindNameChange() {
  const QString find = findName_->text();
  if (find.isEmpty()) {
    // An empty search falls back to the first row, if there is one.
    if (peoplesList_->topLevelItemCount() > 0) {
      peoplesList_->setCurrentItem(peoplesList_->topLevelItem(0));
    }
    return;
  }
  // The match is a case-insensitive prefix of the name column. For example, "iv" and "IV" both
  // match "Ivanov", and the first match in list order wins.
  const QString wanted = find.toUpper();
  for (int i = 0; i < peoplesList_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = peoplesList_->topLevelItem(i);
    if (item->text(1).left(find.size()).toUpper() == wanted) {
      peoplesList_->scrollToItem(item);
      peoplesList_->setCurrentItem(item);
      item->setSelected(true);
      return;
    }
  }
  // Nothing starts so: the last character is dropped again.
  QString shorter = find;
  shorter.chop(1);
  // Shortening the text runs this method again with a text that matched one character earlier. For
  // example, "Ivx" goes back to "Iv" and the selection stays on Ivanov; a failing first character
  // empties the text and selects the first row.
  findName_->setText(shorter);
  findName_->setCursorPosition(static_cast<int>(shorter.size()));
}

void TParamsPanel::HidePeopleSearch() {
  if (!findPanel_->isVisible()) return;
  findPanel_->hide();
  // Blocking keeps the clear from running FindNameChange, which would move the selection back to
  // the first person.
  const QSignalBlocker block(findName_);
  findName_->clear();
}

}  // namespace app
