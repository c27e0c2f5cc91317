// Where the command line finds its installation folder and keeps its work files.
#pragma once
#include <string>
#include <vector>

// Folders that may hold Default.ldr and the language files, in the order they are
// searched: --install-dir alone when given; else the settings' InstallPath alone when
// set; else the packaged data folder beside the program's prefix (bin/../share/vantrel),
// the user's $XDG_DATA_HOME/vantrel (or ~/.local/share/vantrel), and the program's folder.
std::vector<std::string> folders_installCandidates(const std::string& installOption);
// The first candidate holding name, or "" when none does.
std::string folders_find(const std::vector<std::string>& candidates, const std::string& name);

// A new folder only this user can enter, in the system's temporary folder; "" on failure.
std::string folders_makePrivateWorkDir();
// Removes a folder made by folders_makePrivateWorkDir with everything in it.
void folders_removeWorkDir(const std::string& dir);
