#pragma once
// Help: HTML topic pages written for this program and compiled in. Opening a topic writes the
// pages into the user's cache folder and hands the page to the desktop's default browser.
#include <QString>
#include <functional>
#include <string>

class QUrl;
class QWidget;

namespace app {

inline constexpr int kHelpShowTopic = 0;     // show the topic page
inline constexpr int kHelpShowContents = 1;  // show the contents; the topic is empty

// Opens the topic (or the contents). A page the program does not ship gives the error box
// naming the page; nothing is opened then. Pages that cannot be written (the help folder is not
// the program's own, a full disk) give the error box naming the file or folder and the reason. A
// page no program takes (xdg-open missing, or ending with a failure because it found no browser)
// gives the error box naming the page's file; xdg-open's end is awaited without blocking, so that
// box may come after ShowHelp has returned.
void ShowHelp(int command, const std::string& topic, QWidget* parent = nullptr);

// The folder the pages are written to for the browser: <cache>/worktime/help, each of the two
// used only as a folder of the program's own (platform::OpenOwnFolder).
inline constexpr const char* kHelpFolderNames[] = {"worktime", "help"};
QString HelpFolder();

// What hands a help page's file to a program that shows it; false when none took it. Tests stand
// in for the desktop's opener with one of their own; nothing in the program calls this. An empty
// one sets the desktop's opener (xdg-open, whose status tells when nothing opened the page) again.
// Returns the opener it replaces.
using TPageOpener = std::function<bool(const QUrl& page)>;
TPageOpener SetPageOpener(TPageOpener opener);

}  // namespace app
