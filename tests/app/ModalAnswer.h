#pragma once
// Answers a modal dialog that the code under test opens with exec(): once a dialog of the given
// class is the active modal window, `answer` runs on it (and should close it).
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

namespace app {

template <class Dialog>
class ModalAnswer {
 public:
  explicit ModalAnswer(std::function<void(Dialog&)> answer, int timeoutMs = 10000)
      : answer_(std::move(answer)) {
    timer_ = std::make_unique<QTimer>();
    clock_.start();
    QObject::connect(timer_.get(), &QTimer::timeout, [this, timeoutMs] {
      if (auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
        timer_->stop();
        answered_ = true;
        answer_(*d);
      } else if (clock_.elapsed() > timeoutMs) {
        // The dialog never came: close whatever is modal so the test fails instead of hanging.
        timer_->stop();
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
      }
    });
    timer_->start(5);
  }

  ModalAnswer(const ModalAnswer&) = delete;
  ModalAnswer& operator=(const ModalAnswer&) = delete;

  // The dialog came and was answered.
  bool Answered() const { return answered_; }

 private:
  std::function<void(Dialog&)> answer_;
  std::unique_ptr<QTimer> timer_;
  QElapsedTimer clock_;
  bool answered_ = false;
};

}  // namespace app
