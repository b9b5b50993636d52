#pragma once
// A pair of arrow buttons bound to an edit that holds a whole number (the edit keeps whatever the
// user typed; the up-down only steps it and reads it back).
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace app {

class TUpDown : public QWidget {
  Q_OBJECT
 public:
  TUpDown(QLineEdit* associate, int min, int max, QWidget* parent = nullptr);

  int Min() const { return min_; }
  int Max() const { return max_; }
  // The edit's number when it is a whole number within Min..Max; otherwise the last such
  // position.
  int Position() const;
  // Clamped to Min..Max; the edit shows the new position.
  void SetPosition(int position);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;  // Up and Down keys in the edit

 private:
  void Step(int delta);

  QLineEdit* associate_;
  QToolButton* up_;
  QToolButton* down_;
  int min_;
  int max_;
  mutable int position_;
};

}  // namespace app
