#pragma once
// The list of the main window's open child windows: pick one to show, or close them.
#include <QDialog>
#include <QList>

class QMdiSubWindow;
class QPushButton;
class QTreeWidget;

namespace app {

class TDialogWindowList : public QDialog {
  Q_OBJECT
 public:
  explicit TDialogWindowList(QWidget* parent = nullptr);

  // The main window's child list; its windows leave it as they close. Set before exec().
  QList<QMdiSubWindow*>* ChildWindows = nullptr;

  void AddWindow(const QIcon& icon, const QString& caption);
  // The selected item's position, -1 without a selection.
  int SelectedIndex() const;

  QTreeWidget* WindowList;
  QPushButton* OkButton;
  QPushButton* CancelButton;
  QPushButton* CloseWindow;
  QPushButton* CloseAllButton;
  QPushButton* HelpButton;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // A caption longer than the list is wide widens the dialog (within the screen), so that every
  // entry reads whole; the column takes the longest caption.
  void FitEntries();
  void WindowListChange();
  void OkButtonClick();
  void CloseWindowClick();
  void CloseAllButtonClick();
  // Closes the window at that position of ChildWindows; false when it refused and stays open.
  bool CloseChild(int index);
};

}  // namespace app
