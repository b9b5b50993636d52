// The progress bar and status label a report steps once per employee and day: they keep the
// latest state, paint it when its fill has moved by a pixel and the pace allows (a clock the
// tests move by hand), and always when flushed at the end.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <memory>

#include "app/common/QtProgress.h"
#include "tests/app/AppTestSupport.h"

namespace app {
namespace {

struct ManualClock {
  int64_t now = 0;
  TPaintPace::TClock Fn() {
    return [this] { return now; };
  }
};

// What a widget painted, a painting per change of what it shows (the bar may paint the same value
// twice in a row: once as its value is set, once as it is asked to).
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
  int paints = 0;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Paint) return false;
    QString shown;
    if (auto* bar = qobject_cast<QProgressBar*>(o)) shown = QString::number(bar->value());
    if (auto* label = qobject_cast<QLabel*>(o)) shown = label->text();
    if (paints == 0 || shown != last_) ++paints;
    last_ = shown;
    return false;
  }

 private:
  QString last_;
};

class ProgressPaint : public ::testing::Test {
 protected:
  void SetUp() override {
    bar.setRange(0, 10000);
    bar.resize(200, 17);
    bar.show();
    label.resize(200, 17);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    progress.Pace().SetClock(clock.Fn());
    status.Pace().SetClock(clock.Fn());
  }

  QProgressBar bar;
  QLabel label;
  ManualClock clock;
  TQtProgressBar progress{&bar};
  TQtStatusLabel status{&label};
};

TEST_F(ProgressPaint, StepsFasterThanThePacePaintOnceAndTheEndShowsTheLastPosition) {
  PaintCounter counter(&bar);
  progress.SetPosition(0);
  for (int i = 0; i < 5000; ++i) progress.StepIt();
  EXPECT_EQ(progress.Position(), 5000);
  // The first step that moves the fill by a pixel (200 pixels for 10,000 steps) paints; the
  // rest came within the same interval.
  EXPECT_EQ(counter.paints, 1);
  EXPECT_EQ(bar.value(), 50);

  clock.now += TPaintPace::kIntervalMs - 1;
  progress.StepIt();
  EXPECT_EQ(counter.paints, 1) << "the interval has not passed";
  clock.now += 1;
  progress.StepIt();
  EXPECT_EQ(counter.paints, 2);
  EXPECT_EQ(bar.value(), 5002);

  // Time passes, but a step within the same pixel paints nothing.
  clock.now += 1000;
  progress.StepIt();
  EXPECT_EQ(counter.paints, 2);
  EXPECT_EQ(bar.value(), 5002);

  progress.Flush();
  EXPECT_EQ(counter.paints, 3);
  EXPECT_EQ(bar.value(), 5003);
  progress.Flush();
  EXPECT_EQ(counter.paints, 3) << "nothing new to paint";

  // Hiding the bar shows its last position first.
  progress.StepIt();
  progress.SetVisible(false);
  EXPECT_EQ(bar.value(), 5004);
  EXPECT_TRUE(bar.isHidden());
}

TEST_F(ProgressPaint, TheBarWrapsPastItsMaximumAndFollowsANewRange) {
  bar.setRange(0, 2);
  progress.SetPosition(0);
  progress.StepIt();
  progress.StepIt();
  EXPECT_EQ(progress.Position(), 2);
  progress.StepIt();  // past the maximum it starts again
  EXPECT_EQ(progress.Position(), 0);
  progress.SetMax(9);
  EXPECT_EQ(bar.maximum(), 9);
  EXPECT_EQ(progress.Min(), 0);
  for (int i = 0; i < 9; ++i) progress.StepIt();
  progress.Flush();
  EXPECT_EQ(bar.value(), 9);
  // A position beyond a smaller range empties the bar, as the bar itself does.
  progress.SetMax(4);
  progress.Flush();
  EXPECT_EQ(bar.value(), bar.minimum() - 1);
  progress.StepIt();
  EXPECT_EQ(progress.Position(), 1);
}

TEST_F(ProgressPaint, TheLabelShowsTheLatestStepAtThePaceAndAtTheEnd) {
  PaintCounter counter(&label);
  status.SetText("Обработка: Абрамов А.А.");
  EXPECT_EQ(label.text(), QStringLiteral("Обработка: Абрамов А.А."));
  EXPECT_EQ(counter.paints, 1);
  for (int i = 0; i < 1000; ++i) status.SetText("Обработка: " + std::to_string(i));
  EXPECT_EQ(status.Text(), "Обработка: 999");
  EXPECT_EQ(label.text(), QStringLiteral("Обработка: Абрамов А.А."));
  EXPECT_EQ(counter.paints, 1);
  clock.now += TPaintPace::kIntervalMs;
  status.SetText("Обработка: Яковлев Я.Я.");
  EXPECT_EQ(label.text(), QStringLiteral("Обработка: Яковлев Я.Я."));
  EXPECT_EQ(counter.paints, 2);
  status.SetText("Подготовка окна");
  status.Flush();
  EXPECT_EQ(label.text(), QStringLiteral("Подготовка окна"));
  EXPECT_EQ(counter.paints, 3);
}

TEST(ProgressPaintGone, AWidgetThatIsGoneIsIgnoredRatherThanTouched) {
  auto bar = std::make_unique<QProgressBar>();
  auto label = std::make_unique<QLabel>();
  TQtProgressBar progress(bar.get());
  TQtStatusLabel status(label.get());
  bar.reset();
  label.reset();
  progress.StepIt();
  progress.SetVisible(true);
  progress.Flush();
  status.SetText("Обработка");
  status.Flush();
}

}  // namespace
}  // namespace app
