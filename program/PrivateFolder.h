#pragma once

#include <QString>

namespace corvane {

// A folder that only this user can enter, for the single running copy's lock file and
// listening socket: under names anyone can work out in a folder every user can write, another
// user could hold the lock first and listen in the copy's place.
struct PrivateFolder
{
    QString path;    // empty when there is none
    QString whyNone; // for the user, when there is none
    // A home folder may be shared by several machines (a network home): names in it carry
    // the machine's name, so that a copy on one machine never waits for one on another.
    bool sharedByMachines = false;
};

// Linux and other Unix systems: `runtimeDir` (XDG_RUNTIME_DIR) when it is set and is a folder
// of this user's with mode 0700; else ".cache/corvane-calculator" in `home`, made with mode 0700
// when missing and taken only as a folder (not a link) of this user's with mode 0700.
// Windows: the user's own temporary folder.
PrivateFolder privateFolder(const QString& runtimeDir, const QString& home);

// The same for this process: XDG_RUNTIME_DIR, and the home folder (HOME, else the system's
// record of the user).
PrivateFolder privateFolder();

} // namespace corvane
