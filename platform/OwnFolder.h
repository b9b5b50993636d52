#pragma once
// The program's own folders under a folder of the user's (the workbooks it hands to the
// spreadsheet application, the help pages it hands to the browser): folders the program may fill,
// set to its own mode and clear, so each part of the path below the user's folder is used only
// when it is a real folder (not a link) of this user on the same mount as the folder that holds it
// (a folder on another device, or one bind-mounted there, is another's), with mode 0700. A missing
// one is made so; a link in its place is removed (the link itself, never what it points to) and
// the folder made afresh; a folder of this user with any other mode is set to 0700, a narrower
// one too (0500 becomes writable to its user). Anything else (a file, another user's folder, a
// folder mounted there) is left as it is and not used.
#include <filesystem>
#include <span>
#include <string>

namespace platform {

// The folder base/names... opened (O_DIRECTORY, close-on-exec), or -1 with the reason in why:
// the system's for a failure, a text of the string table for a folder that is not the program's
// own. The base folder itself is the user's choice, a link to elsewhere included, and is made
// when missing.
int OpenOwnFolder(const std::filesystem::path& base, std::span<const char* const> names,
                  std::string& why);

}  // namespace platform
