/*
 * Holds the run-wide domain as a function-local static and applies the interface font named in the
 * current user's settings to a window.
 */
#include "app/common/AppGlobals.h"

#include <QWidget>

#include "model/uparams.h"
#include "qttext/QtText.h"

namespace app {

using qttext::ToQt;

model::TDomain& Domain() {
  static model::TDomain domain;
  return domain;
}

void SetInterfaceFont(QWidget* window) {
  model::TReadRegEditParam reader;
  reader.SetRootKey(model::TRootKey::CurrentUser);
  reader.OpenKeyReadOnly(model::kSettingsKey);
  QFont font = window->font();
  font.setFamily(ToQt(model::GetInterfaceFontName(reader)));
  window->setFont(font);
}

}  // namespace app
