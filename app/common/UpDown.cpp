/*
 * Binds two auto-repeating arrow buttons and the edit's Up and Down keys to steps of one. Each
 * step reads the edit's number through Position and writes the clamped result back through
 * SetPosition. position_ is the shared state: it starts at min, follows every in-range number the
 * edit shows, and is where a step starts when the text is not such a number.
 */
#include "app/common/UpDown.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace app {

TUpDown::TUpDown(QLineEdit* associate, int min, int max, QWidget* parent)
    : QWidget(parent), associate_(associate), min_(min), max_(max), position_(min) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  up_ = new QToolButton(this);
  down_ = new QToolButton(this);
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up_, down_}) {
    b->setAutoRepeat(true);
    // Clicking an arrow leaves the focus in the edit, so its keys keep working.
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(16, 11);
    layout->addWidget(b);
  }
  connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
  associate_->installEventFilter(this);
  // The position follows every text of the edit that is a number within range, so it is the
  // last such number when the edit holds something else.
  connect(associate_, &QLineEdit::textChanged, this, [this] { Position(); });
  SetPosition(min);
}

int TUpDown::Position() const {
  bool ok = false;
  const int v = associate_->text().toInt(&ok);
  // Example: with 1..10 and position 5, the text "12" or "abc" leaves 5, so a step up writes 6.
  if (ok && v >= min_ && v <= max_) position_ = v;
  return position_;
}

void TUpDown::SetPosition(int position) {
  position_ = std::clamp(position, min_, max_);
  // setText fires textChanged, which runs Position again; it reads back the clamped value, so
  // position_ stays the same.
  associate_->setText(QString::number(position_));
}

void TUpDown::Step(int delta) { SetPosition(Position() + delta); }

bool TUpDown::eventFilter(QObject* watched, QEvent* event) {
  if (watched == associate_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      Step(key == Qt::Key_Up ? 1 : -1);
      // Consuming the key keeps the edit from handling it as well.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace app
