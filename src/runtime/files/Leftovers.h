// Leftovers: what a killed run of the program left under temporary names
// (a file being written where the file system makes none without a name, a
// copy of a folder being filled, a converted picture waiting for its name),
// found and removed by a later start.
//
// Every such name carries the tag of the process that made it
// (NewFile's TemporaryName). While the program keeps a record (KeepRecordIn,
// at its start), each folder where it makes such a name is written to a
// record file of its own (named by its tag, holding the boot, the process
// number and its start time) before the name is made. A later start reads
// the records of processes that are gone (another boot, or no process of
// that number started at that time) and removes in each recorded folder the
// items whose names carry that process's tag and that are the user's own;
// then the record goes. The records of running processes are left alone.
//
// Threads: any thread (a mutex guards the record). RemoveLeftovers reads
// folders that may lie on slow disks: never on the main thread.
#pragma once

#include <QtCore/QByteArray>

namespace kavio::files::Leftovers {

// This process's tag: 12 random letters and digits, the same for the whole run.
QByteArray Tag();

// From now on the folders where temporary names are made are recorded in
// `recordFolder` (made, private to the user, when missing). 0, or the
// errno value (nothing is recorded then). Once per process.
int KeepRecordIn(const QByteArray& recordFolder);

// Records the folder open as `folderFd` (by its real path; once per
// folder), when a record is kept. Before a temporary name is made there.
void Noting(int folderFd);
// The same for the folder at `folder`.
void NotingFolder(const QByteArray& folder);

// The start's clean-up: for every record in `recordFolder` of a process
// that is gone, removes what that process left under its temporary names
// in the folders it recorded, then the record. How many items (a folder
// with everything in it counts once) were removed.
int RemoveLeftovers(const QByteArray& recordFolder);

} // namespace kavio::files::Leftovers
