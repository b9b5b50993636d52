#pragma once
// The controls of a window as the screenshot tool, the desktop benchmark and the window tests
// drive them, as a user would: found by the names the program's forms give them, which the
// windows set as their object names.
#include <QString>
#include <QWidget>
#include <stdexcept>
#include <string>

namespace benchtools {

// The widget of that object name inside the window; throws without it, so that a test or a run
// stops at once.
template <class Widget>
Widget* Control(const QWidget* window, const char* name) {
  auto* control = window->findChild<Widget*>(QLatin1String(name));
  if (!control) throw std::logic_error(std::string("no control named ") + name);
  return control;
}

}  // namespace benchtools
