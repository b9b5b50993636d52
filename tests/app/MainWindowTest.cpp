// The main window driven as a user would, under the offscreen platform.
#include <gtest/gtest.h>

#include "app/FormMainUnit.h"
#include "app/QtText.h"
#include "tests/app/AppTestSupport.h"

namespace app {
namespace {

TEST(MainWindow, OpensWithTheProgramTitle) {
  TFormZentrixMain w;
  w.show();
  EXPECT_EQ(w.windowTitle(), ToQt(res::kAppTitle));
}

}  // namespace
}  // namespace app
