#pragma once
// The main window's child windows (report, reasons and protocol windows) in the order they were
// added: moving to the next one, the list of windows, the entries of the window menu, and the
// arrangement of the MDI area.
#include <QList>
#include <QObject>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QWidget;

namespace app {

class TChildWindows : public QObject {
  Q_OBJECT
 public:
  explicit TChildWindows(QMdiArea* area);

  QMdiArea* Area() const { return area_; }
  const QList<QMdiSubWindow*>& List() const { return windows_; }
  // Shows the window in the MDI area (when it is not there yet) and appends it to the list.
  void Add(QMdiSubWindow* window);
  // A child closes: it leaves the list.
  void Remove(QMdiSubWindow* window);
  // Brings the window after the given one to the front, the first after the last.
  void ActivateNext(QMdiSubWindow* current);
  // The window list dialog over the owner; the window chosen comes to the front.
  void ShowList(QWidget* owner);
  // The open windows as the last entries of the menu, the active one checked.
  void ListInMenu(QMenu* menu);
  // Minimised windows line up along the bottom of the area, left to right.
  void ArrangeIcons();
  void TileWindows(bool horizontal);
  void MinimizeAll();

 signals:
  // A window joined or left the list.
  void Changed();

 private:
  // Restores a minimised window and makes it the active one.
  void Activate(QMdiSubWindow* window);

  QMdiArea* area_;
  QList<QMdiSubWindow*> windows_;
  QList<QAction*> menuEntries_;
};

}  // namespace app
