#pragma once
// An image that tells when the mouse pointer enters and leaves it.
#include <QLabel>

namespace app {

class THLImage : public QLabel {
  Q_OBJECT
 public:
  explicit THLImage(QWidget* parent = nullptr);

 signals:
  void MouseEnter(THLImage* sender);
  void MouseLeave(THLImage* sender);

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
};

}  // namespace app
