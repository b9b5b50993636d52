/*
 * Routes every box through a replaceable handler kept in a function-local static; with none set, a
 * modal QMessageBox is built from the request. The error, unexpected-error and exception helpers
 * all end in MessageBox, so a test handler sees them too.
 */
#include "app/common/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "qttext/QtText.h"
#include "platform/TextFormat.h"
#include "resources/AppStrings.h"

namespace app {

using qttext::ToQt;

namespace {

TBoxHandler& Handler() {
  static TBoxHandler handler;
  return handler;
}

TBoxResult ShowQtBox(QWidget* parent, const TBoxRequest& box) {
  QMessageBox mb(parent);
  mb.setWindowTitle(ToQt(box.Caption));
  mb.setText(ToQt(box.Text));
  switch (box.Icon) {
    case TBoxIcon::Error:
      mb.setIcon(QMessageBox::Critical);
      break;
    case TBoxIcon::Warning:
      mb.setIcon(QMessageBox::Warning);
      break;
    case TBoxIcon::Question:
      mb.setIcon(QMessageBox::Question);
      break;
    case TBoxIcon::Information:
      mb.setIcon(QMessageBox::Information);
      break;
  }
  if (box.Buttons == TBoxButtons::YesNo) {
    QPushButton* yes = mb.addButton(ToQt(res::kButtonYes), QMessageBox::YesRole);
    QPushButton* no = mb.addButton(ToQt(res::kButtonNo), QMessageBox::NoRole);
    mb.setDefaultButton(box.DefaultNo ? no : yes);
    // Escape, and closing the box from its frame, count as pressing No.
    mb.setEscapeButton(no);
    mb.exec();
    // Any outcome other than clicking Yes maps to No.
    return mb.clickedButton() == yes ? TBoxResult::Yes : TBoxResult::No;
  }
  mb.addButton(QMessageBox::Ok);
  mb.exec();
  return TBoxResult::Ok;
}

}  // namespace

TBoxHandler SetMessageBoxHandler(TBoxHandler handler) {
  // Moving the old handler out before assigning hands it back intact, even when the new handler is
  // empty.
  TBoxHandler previous = std::move(Handler());
  Handler() = std::move(handler);
  return previous;
}

TBoxResult MessageBox(QWidget* parent, const TBoxRequest& box) {
  if (Handler()) return Handler()(parent, box);
  return ShowQtBox(parent, box);
}

void ShowErrorBox(QWidget* parent, const std::string& text) {
  MessageBox(parent, {text, std::string(res::kCaptionError), TBoxIcon::Error});
}

void ShowExceptionBox(const std::string& message) {
  // The box is parented on whichever window is active, which is null when none is.
  ShowErrorBox(QApplication::activeWindow(), message);
}

void ShowUnexpectedErrorBox(QWidget* parent, const std::string& operation,
                            const std::string& window, const std::string& message) {
  ShowErrorBox(parent, platform::Format(res::kUnexpectedError, {operation, window, message}));
}

}  // namespace app
