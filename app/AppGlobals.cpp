/*
 * Holds the run-wide state declared in the header: the domain is a function-local static built on
 * first use, and the main window is a plain pointer that only SetMainForm changes.
 */
#include "app/AppGlobals.h"

#include <QMdiSubWindow>

#include "app/FormMainUnit.h"
#include "qttext/QtText.h"
#include "model/uparams.h"

namespace app {

using qttext::ToQt;

namespace {
TFormZentrixMain* gMainForm = nullptr;
}

model::TDomain& Domain() {
  static model::TDomain domain;
  return domain;
}

TFormZentrixMain* MainForm() { return gMainForm; }
void SetMainForm(TFormZentrixMain* form) { gMainForm = form; }

void SetInterfaceFont(QWidget* window) {
  model::TReadRegEditParam reader;
  reader.SetRootKey(model::TRootKey::CurrentUser);
  reader.OpenKeyReadOnly(model::kSettingsKey);
  QFont font = window->font();
  font.setFamily(ToQt(model::GetInterfaceFontName(reader)));
  window->setFont(font);
}

// A QPointer becomes null by itself when its sub-window is destroyed.
QPointer<QMdiSubWindow> ActiveChildForm;

}  // namespace app
