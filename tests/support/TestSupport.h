// Helpers shared by the tests.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <cstdint>
#include <functional>
#include <memory>

namespace kavio::test {

// Hex text of bytes, "06 00 00 00 84 03".
QString Hex(const QByteArray& bytes);
// Bytes from hex text; spaces ignored.
QByteArray FromHex(const QString& hex);

// Points the XDG folders (config, data, cache, runtime) at a fresh temporary
// folder for the object's lifetime, and restores them afterwards. The folder
// goes with everything in it, also names that are not UTF-8.
//
// Before it goes, the program's detached workers started meanwhile get a
// while to end (their answers served): a list's read or save still under
// way would otherwise fail once the folder is gone, and its failure be told
// in whichever test runs next.
class ScopedXdgHome {
public:
    ScopedXdgHome();
    ~ScopedXdgHome();
    QString Root() const { return dir_.path(); }
    QString Config() const;
    QString Data() const;
    QString Cache() const;

private:
    QTemporaryDir dir_;
    QByteArray oldHome_, oldConfig_, oldData_, oldCache_;
    int workersBefore_ = 0;
};

// Serves the main thread's events until the program's detached workers
// beyond `before` (runtime/DetachedThread.h) have ended and their answers
// started no more, or `boundMs` passes (a worker held by a disk a test left
// hung): answers whether they ended.
bool SettleWorkers(int before, int boundMs);

// The file's bytes; empty when it cannot be read.
QByteArray ReadAll(const QString& path);
// Writes the bytes (by default a one-byte stand-in) over the file, making its
// folder when missing. A failure is recorded as a non-fatal test failure
// naming the file, and answers false.
bool WriteAll(const QString& path, const QByteArray& bytes = QByteArray("x"));

// Waits until the clock the file system stamps its times with (the coarse
// real-time clock) has moved on, so that a change made after it gets times
// of its own: a file changed twice within one tick may keep its change time.
void NextFileTimeTick();

// A PNG file of a header that declares width × height pixels (valid
// checksums) and an empty picture: readers learn the size, then fail.
QByteArray CraftedPng(uint32_t width, uint32_t height);
// The bytes of a one-colour picture file of the size (JPEG unless another
// Qt format is named), for files made at exact path bytes.
QByteArray SolidImageFile(int width, int height, uint32_t rgb, const char* format = "JPEG");

// This process's environment for a child run of this test program: without
// GoogleTest's sharding variables, so that the child runs the case its filter
// names whichever share of the cases the parent runs.
QProcessEnvironment ChildTestEnvironment();

// Runs this test program again, with the gtest filter, in a child process
// whose XDG folders lie under `root` ("data-home", "data-dirs", "config",
// "config-dirs"; HOME is root itself), `variable` set to root, the working
// folder root/files, and the session bus pointed at nothing (GIO reads the
// XDG folders once per process, so private ones need a fresh process).
// Answers the child's exit code (-1 when it did not start or finish) and
// its merged output.
struct ChildRun {
    int exitCode = -1;
    QString output;
};
ChildRun RunChildInPrivateXdg(const QString& root, const char* variable, const QString& filter);

// Processes events until pred() is true or the timeout (ms) passes. The
// default is generous: a wait that succeeds ends as soon as pred() holds, and
// a sanitizer build on a busy machine can take seconds for what is instant
// otherwise.
bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 20000);

} // namespace kavio::test
