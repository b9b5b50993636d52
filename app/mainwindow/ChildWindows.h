#pragma once
// The main window's child windows (report, reasons and protocol windows) in the order they were
// added: moving to the next one, the list of windows, the entries of the window menu, and the
// arrangement of the MDI area. A window that lay inside the area stays inside when the area
// narrows (the parameter panel expands, the main window shrinks). Every child window that enters
// the area, whoever puts it there, tells through these signals when it closes and when the user
// asks for the parameter panel.
#include <QList>
#include <QObject>

class QAction;
class QEvent;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSize;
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
  // Brings the window after the area's current one to the front, the first after the last.
  void ActivateNext();
  // The window list dialog over the owner; the window chosen comes to the front.
  void ShowList(QWidget* owner);
  // The open windows as the last entries of the menu, the active one checked.
  void ListInMenu(QMenu* menu);
  // Minimised windows line up along the bottom of the area, left to right.
  void ArrangeIcons();
  void TileWindows(bool horizontal);
  void MinimizeAll();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  // A window joined or left the list.
  void Changed();
  // A child window closes; it has left the list.
  void ChildClosing(QMdiSubWindow* window);
  // The user asked for the parameter panel in a child window.
  void ParamsPanelAsked();

 private:
  // A window entered the area: its closing and its call for the panel are passed on.
  void Wire(QObject* child);
  // A child closes: it leaves the list.
  void ChildClosed(QMdiSubWindow* window);
  void Remove(QMdiSubWindow* window);
  // Restores a minimised window and makes it the active one.
  void Activate(QMdiSubWindow* window);
  // Moves (and, wider or taller than the area, shrinks) the windows shown at their own size that
  // lay inside the area as it was so that they lie inside it as it is.
  void KeepInside(const QSize& was, const QSize& now);

  QMdiArea* area_;
  QList<QMdiSubWindow*> windows_;
  QList<QAction*> menuEntries_;
};

}  // namespace app
