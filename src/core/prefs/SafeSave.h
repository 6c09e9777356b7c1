// SafeSave: how the settings files reach the disk. Every write goes to a
// new file of ours in the target's folder (files::NewFile: a killed run
// leaves nothing of it): every write to it checked, its data synced, then it
// takes the target's name in one step and the folder is synced, so a crash
// or a full disk leaves the old file or the new one, never half of one (nor
// an empty one).
// A file that could not be read is moved aside under a clear name instead of
// being overwritten.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdint>

namespace kavio::SafeSave {

// Writes the bytes to the file at path (the file a link leads to), replacing
// it atomically; the new file keeps the old one's permission bits and user
// attributes. True when the new file is in place; on failure the old file
// (if any) is untouched, *error (when given) says why and *errnoValue gives
// the errno value of the call that failed (ENOSPC for a full disk). A
// failure is noted for the open SettingsSaveRound, if any.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                         int* errnoValue = nullptr);
// The same without the note: for a writer that notes the failure itself,
// under the name the user knows.
bool WriteFileUnnoted(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                      int* errnoValue = nullptr);

// The same for the file at exactly `target` (its path's bytes; a link there
// is replaced, not written through).
bool WriteFileBytesUnnoted(const QByteArray& target, const QByteArray& bytes, QString* error = nullptr,
                           int* errnoValue = nullptr);

// Moves the file at path aside to "<name>.damaged-<yyyyMMdd-HHmmss>" (with
// "-2", "-3", ... when that name is taken) in the same folder, never replacing
// another file. Returns the new path, or an empty text when it could not be
// moved (the file is then still at path).
QString KeepAside(const QString& path);

// Simulates a write that fails part-way (a full disk): while an object of this
// class lives, every atomic write (these, and the image writer's) puts at
// most `bytes` bytes into its temporary file and then fails. For tests.
class ScopedWriteFault {
public:
    explicit ScopedWriteFault(int64_t bytes);
    ~ScopedWriteFault();
    ScopedWriteFault(const ScopedWriteFault&) = delete;
    ScopedWriteFault& operator=(const ScopedWriteFault&) = delete;

private:
    int64_t previous_;
};

// All the bytes into an open temporary file, as the atomic writes put them
// (these, and the image writer's): 0, or the errno value of the write that
// failed. A live ScopedWriteFault lets its share of bytes through, then
// answers ENOSPC.
int WriteAll(int fd, const QByteArray& bytes);

} // namespace kavio::SafeSave
