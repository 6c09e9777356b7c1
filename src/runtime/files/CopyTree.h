// The working parts of CopyEngine (not for other callers): the plan of a tree
// to copy, the copier that writes one planned entry (a file, a link, or a
// folder with everything in it) through open folders, and the removal of a
// tree. Everything works on open folder descriptors and never follows a link.
//
// Threads: one copier per copying thread. Errors are errno values.
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QByteArray>
#include <cstdint>
#include <ctime>
#include <vector>

namespace kavio {

class CopyProgress;
class FileSys;

namespace copyengine {

// A file descriptor closed when the guard goes.
class Fd {
public:
    explicit Fd(FileSys& sys) : sys_(sys) {}
    ~Fd();
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int* Out() { return &fd_; }
    int Get() const { return fd_; }
    // Closes now and answers the close's own error (a late write error).
    int Close();

private:
    FileSys& sys_;
    int fd_ = -1;
};

struct Facts {
    uint32_t mode = 0;
    int64_t size = 0;  // plain files only
    uint64_t device = 0;
    uint64_t inode = 0;
    struct timespec atime {};
    struct timespec mtime {};
    struct timespec ctime {};
};

// The facts of dirfd/name (the open item itself for an empty name), links not followed.
int StatAt(FileSys& sys, int dirfd, const char* name, Facts* facts);

// Whether `now` is still the item `then` describes, unchanged: the same
// device, inode and kind; for anything but a folder also the same size and
// the same modification and change times to the nanosecond. A folder's own
// times change with its entries and are not compared.
bool SameUnchanged(const Facts& then, const Facts& now);

// What is to be copied: the entries of a tree, the top one first; a folder's
// children follow one another in entries[first .. first + count).
struct Plan {
    struct Entry {
        QByteArray name;
        // As listed; the copier replaces them by the facts of the item it
        // opened and copied.
        Facts facts;
        int first = 0;
        int count = 0;
        // Set by the copier once the entry is copied whole, and only when the
        // item did not change while it was read: what a move may delete.
        bool copied = false;
    };
    std::vector<Entry> entries;
    int64_t bytes = 0;  // of every plain file

    // Reads the tree at dirfd/name. An entry gone between listing and
    // reading is left out. ECANCELED when the cancel flag is set meanwhile.
    int Build(FileSys& sys, int dirfd, const QByteArray& name, const CopyProgress& progress);

private:
    int Fill(FileSys& sys, int fd, int index, const CopyProgress& progress);
};

// Renames without ever replacing (renameat2 RENAME_NOREPLACE; where the file
// system lacks it, a hard link and an unlink, or for a folder a check just
// before the rename).
int RenameNoReplaceAt(FileSys& sys, int fromDir, const char* from, int toDir, const char* to);

// Removes dirfd/name and everything in it, links never followed, going on
// past failures; answers the first. For the engine's own half-made copies
// only: their folders are made writable first (a read-only folder copied is
// read-only once filled).
int RemoveTreeAt(FileSys& sys, int dirfd, const char* name);

// Removes of plan.entries[index], found at dirfd/<its name>, what was copied
// and is still as it was copied (SameUnchanged), links never followed, going
// on past failures. An entry gone meanwhile counts as removed. A changed
// item, anything added since the plan was made, and the folders that hold
// them stay: ENOTEMPTY. Otherwise 0 or the first failure.
int RemoveCopiedAt(FileSys& sys, int dirfd, const Plan& plan, int index);

class Copier {
public:
    Copier(FileSys& sys, CopyProgress& progress, std::vector<char>& buffer);

    // The file system the copies go to (the device of the target folder).
    void SetTargetDevice(uint64_t device) { targetDevice_ = device; }

    // Copies plan.entries[index], found at srcDir/srcName, to the new item
    // dstDir/dstName (created with O_EXCL / mkdir: never replacing), and
    // records in the plan what it copied (Entry::facts, Entry::copied).
    // source and shownTarget name the items for progress and notes.
    int CopyEntry(Plan& plan, int index, int srcDir, const QByteArray& srcName, int dstDir,
                  const QByteArray& dstName, const FolderItem& source, const FolderItem& shownTarget);

    // Copies plan.entries[0], a plain file, to a new file without a name in
    // dstDir that then takes dstName, never replacing (EEXIST): a killed
    // run leaves nothing of it. *made gets the new file's facts. *refused
    // when the file system makes no file without a name (nothing was made).
    int CopyFileUnnamed(Plan& plan, int srcDir, const QByteArray& srcName, int dstDir, const QByteArray& dstName,
                        const FolderItem& source, const FolderItem& shownTarget, Facts* made, bool* refused);

private:
    int CopyFile(Plan::Entry& entry, int srcDir, const QByteArray& srcName, int dstDir, const QByteArray& dstName,
                 const FolderItem& shownTarget);
    // made: null for a file at dstName, made exclusively.
    int CopyFileAs(Plan::Entry& entry, int srcDir, const QByteArray& srcName, int dstDir, const QByteArray& dstName,
                   const FolderItem& shownTarget, Facts* made, bool* refused);
    int CopyLink(Plan::Entry& entry, int srcDir, const QByteArray& srcName, int dstDir,
                 const QByteArray& dstName, const FolderItem& shownTarget);
    int CopyFolder(Plan& plan, int index, int srcDir, const QByteArray& srcName, int dstDir,
                   const QByteArray& dstName, const FolderItem& source, const FolderItem& shownTarget);
    int CopyData(int in, int out, const Facts& facts);
    int CopyByReadWrite(int in, int out);
    // Attributes, mode and times of an open item, the times last; what the
    // target refuses is noted.
    void CopyMetadata(int in, int out, const Facts& facts, const FolderItem& shownTarget);
    void Note(const FolderItem& item, const QString& what, int err);

    FileSys& sys_;
    CopyProgress& progress_;
    std::vector<char>& buffer_;
    uint64_t targetDevice_ = 0;
    // Which data paths the current pair of file systems refused.
    uint64_t pairSource_ = ~uint64_t(0), pairTarget_ = ~uint64_t(0);
    bool cloneRefused_ = false, rangeRefused_ = false;
};

} // namespace copyengine
} // namespace kavio
