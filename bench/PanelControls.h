#pragma once
// The parameter panel's controls as the screenshot tool and the desktop benchmark drive them, as
// a user would: found by the names the program's forms give them, which the panel sets as their
// object names.
#include <QString>
#include <stdexcept>
#include <string>

#include "app/paramspanel/ParamsPanel.h"

namespace benchtools {

template <class Widget>
Widget* PanelControl(const app::TParamsPanel* panel, const char* name) {
  auto* control = panel->findChild<Widget*>(QLatin1String(name));
  if (!control) throw std::logic_error(std::string("the panel has no control named ") + name);
  return control;
}

}  // namespace benchtools
