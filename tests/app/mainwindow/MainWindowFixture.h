#pragma once
// A test with the real main window over the small demo organisation: shown and active, no
// settings at start; the window and the organisation are gone after each test.
#include <QStringList>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "app/mainwindow/FormMainUnit.h"
#include "app/paramspanel/ParamsPanel.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/DomainFixture.h"
#include "tests/app/WindowProbes.h"

namespace app {

class MainWindowFixture : public CleanSettingsTest {
 protected:
  void SetUp() override {
    CleanSettingsTest::SetUp();
    FillDemoDomain();
    w = std::make_unique<TFormZentrixMain>();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  }
  void TearDown() override {
    w.reset();
    ClearDemoDomain();
  }

  // The names the people list shows, in its order.
  QStringList ListedNames() const {
    QStringList names;
    for (int i = 0; i < PeoplesList(w->ParamsPanel())->topLevelItemCount(); ++i)
      names << PeoplesList(w->ParamsPanel())->topLevelItem(i)->text(1);
    return names;
  }

  std::unique_ptr<TFormZentrixMain> w;
};

}  // namespace app
