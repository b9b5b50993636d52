#pragma once
// Window titles as the desktop shows them. Qt hands a window manager the title followed by " — "
// and the application's display name unless the title ends with that name; the program sets no
// display name, so that its titles read as it gives them (the main window with a maximized report
// "Учёт рабочего времени - [...]", with the program's name once). A dialog is made wide enough
// for its title bar to show its whole title.
#include <QFont>
#include <QFontDatabase>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QString>
#include <QWidget>
#include <algorithm>

namespace qttext {

// The title the window manager is given for the window. Unset, the display name reads as the
// application's name, and then Qt adds nothing.
inline QString ShownWindowTitle(const QWidget& window) {
  QString title = window.windowTitle();
  const QString program = QGuiApplication::applicationDisplayName();
  if (program != QCoreApplication::applicationName() && !title.endsWith(program)) {
    if (!title.isEmpty()) title += QStringLiteral(" \u2014 ");
    title += program;
  }
  return title;
}

// The width a window needs for its title bar to show the whole title: the title in the title
// font (the platform's, bold as title bars draw it) and room for the window's icon and the
// title bar's buttons (minimize, maximize, close), each about a line of that font square.
inline int TitleBarWidth(const QWidget& window) {
  constexpr int kTitleBarButtons = 4;
  constexpr int kTitleBarMargins = 16;
  QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  font.setBold(true);
  const QFontMetrics metrics(font);
  return metrics.horizontalAdvance(ShownWindowTitle(window)) +
         kTitleBarButtons * (metrics.height() + 8) + kTitleBarMargins;
}

// Widens a dialog that is narrower than its title bar needs: a dialog of fixed size keeps its
// height, one the user may resize gets that width as its least.
inline void FitToTitle(QWidget& dialog) {
  const int needed = TitleBarWidth(dialog);
  if (dialog.minimumWidth() == dialog.maximumWidth()) {
    if (dialog.width() < needed) dialog.setFixedWidth(needed);
    return;
  }
  dialog.setMinimumWidth(std::max(dialog.minimumWidth(), needed));
  if (dialog.width() < needed) dialog.resize(needed, dialog.height());
}

}  // namespace qttext
