#pragma once
// Where the game's data is read from and where what it writes for the user
// goes. Run from its build folder, the data is in the working folder and the
// log beside it. Installed under a prefix (<prefix>/bin/fusewick), the data
// is <prefix>/share/fusewick, found from the executable's own location, and
// the user's files go under $XDG_STATE_HOME/fusewick (~/.local/state/fusewick
// when that is not set): the data folder is the system's and stays read-only.
#include <filesystem>

namespace platform {

// <prefix>/share/fusewick when the running executable is an installed one
// (that folder holds the game's models), empty otherwise.
std::filesystem::path InstalledDataFolder();
// Makes the installed data folder the working folder, where every data path
// is read from; false when it can't (the game then reads from where it was started).
bool EnterInstalledDataFolder();
// $XDG_STATE_HOME/fusewick, or $HOME/.local/state/fusewick, created (only
// for its user) if missing; empty when neither variable names an absolute folder.
std::filesystem::path UserStateFolder();

}  // namespace platform
