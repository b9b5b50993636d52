#pragma once
// The desktop's list of recently used files (the freedesktop bookmark file recently-used.xbel in
// the user's data folder), which file choosers and launchers offer again.
#include <QString>

namespace exporting {

// The list's file in the user's data folder.
QString RecentlyUsedFile();

// Adds the file to the list, or marks it used again when it is there: its entry gets the time of
// use and the MIME type, and this program's application entry counts the use. A list that cannot
// be read or does not parse is left as it is (another program's list loses nothing); the list is
// replaced atomically. False when nothing was recorded.
bool AddRecentlyUsed(const QString& path, const QString& listFile = RecentlyUsedFile());

}  // namespace exporting
