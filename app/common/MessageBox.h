#pragma once
// Modal message boxes of the program. Every box goes through one handler, so widget tests can
// answer the boxes instead of a person (and see what they said) without a modal loop.
#include <functional>
#include <string>

class QWidget;

namespace app {

enum class TBoxIcon { Error, Warning, Question, Information };
enum class TBoxButtons { Ok, YesNo };
enum class TBoxResult { Ok, Yes, No };

struct TBoxRequest {
  std::string Text;  // UTF-8; "\r\n" line breaks as the string table writes them
  std::string Caption;
  TBoxIcon Icon = TBoxIcon::Error;
  TBoxButtons Buttons = TBoxButtons::Ok;
  bool DefaultNo = false;  // No is the default button of a Yes/No box
};

using TBoxHandler = std::function<TBoxResult(QWidget* parent, const TBoxRequest& box)>;

// Replaces the handler (an empty one restores the real boxes) and returns the previous one.
TBoxHandler SetMessageBoxHandler(TBoxHandler handler);

TBoxResult MessageBox(QWidget* parent, const TBoxRequest& box);
// A box with the caption "Ошибка", the error icon and an OK button.
void ShowErrorBox(QWidget* parent, const std::string& text);
// The application's default error box for an exception no operation caught.
void ShowExceptionBox(const std::string& message);
// The common box of an unexpected exception inside a user operation, naming the operation and
// the window.
void ShowUnexpectedErrorBox(QWidget* parent, const std::string& operation,
                            const std::string& window, const std::string& message);

}  // namespace app
