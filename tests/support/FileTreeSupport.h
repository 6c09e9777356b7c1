// Test helpers for file trees: a snapshot of everything a copy or move must
// keep (kinds, permission bits, sizes, bytes, link targets, modification
// times in nanoseconds, user extended attributes) to compare two trees or one
// tree before and after, the engine's leftover temporary names, and removal
// of trees that hold read-only folders or names that are not UTF-8.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <cstdint>
#include <map>
#include <ostream>
#include <utility>

namespace kavio::test {

struct TreeEntry {
    char kind = '?';          // 'f' file, 'd' folder, 'l' link, '?' other
    uint32_t mode = 0;        // permission bits
    int64_t size = 0;
    QByteArray digest;        // SHA-256 of a file's bytes
    QByteArray linkTarget;
    int64_t mtimeNs = 0;
    std::map<QByteArray, QByteArray> attributes;  // user.* only
    bool operator==(const TreeEntry& o) const;
};
std::ostream& operator<<(std::ostream& os, const TreeEntry& e);

// Relative path ("" for the top) -> facts, links never followed. withTimes /
// withAttributes leave those out of the comparison when false (a target file
// system that keeps neither).
using TreeSnapshot = std::map<QByteArray, TreeEntry>;
TreeSnapshot SnapshotTree(const QByteArray& path, bool withTimes = true, bool withAttributes = true);

// Relative paths of every entry below `path` whose name starts with ".kavio-".
QList<QByteArray> TempNamesUnder(const QByteArray& path);
// Relative paths of every entry below `path`, by their bytes, sorted.
QList<QByteArray> NamesUnder(const QByteArray& path);

// Makes every folder below `path` writable and removes the tree (links not
// followed). Missing paths are fine.
void RemoveTree(const QByteArray& path);

// Removes the tree at `path` by its bytes when the scope ends. A
// QTemporaryDir cannot remove a name that is not UTF-8 (Qt reads it back
// changed) and leaves its folder behind: declare this after it, so that it
// runs first.
class ScopedTreeRemoval {
public:
    explicit ScopedTreeRemoval(QByteArray path) : path_(std::move(path)) {}
    ~ScopedTreeRemoval() { RemoveTree(path_); }
    ScopedTreeRemoval(const ScopedTreeRemoval&) = delete;
    ScopedTreeRemoval& operator=(const ScopedTreeRemoval&) = delete;

private:
    QByteArray path_;
};

// Writes a file at the exact path bytes (no folder is made).
bool WriteBytes(const QByteArray& path, const QByteArray& bytes);
// Sets the modification (and access) time of the item itself, in ns since 1970.
bool SetMTime(const QByteArray& path, int64_t ns);
// True when the file system of `folder` takes user extended attributes.
bool TakesUserAttributes(const QByteArray& folder);
// The device of the item (st_dev), or 0.
uint64_t DeviceOf(const QByteArray& path);
// Sets or clears the immutable flag of a folder (nothing in it can then be
// added, renamed or deleted, also for root); false where the file system or
// the process cannot.
bool SetImmutable(const QByteArray& folder, bool on);

} // namespace kavio::test
