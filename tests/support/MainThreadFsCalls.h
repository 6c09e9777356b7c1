// MainThreadFsCalls: the file-system calls that the main thread's guard
// (tests/fsguard/MainThreadFsGuard.c) records while a piece of code runs on
// the calling (main) thread: for tests that hold code to the rule that the
// main thread makes no file-system call on a user's files. A test program
// has the guard with kavio_test(... FS_GUARD) in a build configured with
// KAVIO_FS_GUARD; elsewhere FsGuardWatching() is false and a test skips
// (GTEST_SKIP) what it cannot check.
//
// Main thread only; not reentrant.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

extern "C" {
void kavio_fs_guard_arm(void) __attribute__((weak));
void kavio_fs_guard_disarm(void) __attribute__((weak));
int kavio_fs_guard_on(void) __attribute__((weak));
}

namespace kavio::test {

struct FsCall {
    std::string call;  // "stat", "openat", "readdir", ...
    std::string path;  // absolute, as the guard judged it
    std::string stack; // a line a frame: "<module>+0x<offset> <symbol>"
};

// Whether the program has the guard and it watches (KAVIO_FS_GUARD set).
inline bool FsGuardWatching() { return kavio_fs_guard_on != nullptr && kavio_fs_guard_on(); }

// The records of the guard's file.
inline std::vector<FsCall> ReadFsCalls(const QString& file) {
    std::vector<FsCall> calls;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return calls;
    FsCall current;
    bool open = false;
    for (const QByteArray& line : in.readAll().split('\n')) {
        if (line.startsWith("call=")) {
            const int space = line.indexOf(" path=");
            current = {line.mid(5, space - 5).toStdString(), line.mid(space + 6).toStdString(), {}};
            open = true;
        } else if (line == "end" && open) {
            calls.push_back(current);
            open = false;
        } else if (open) {
            current.stack += line.toStdString() + "\n";
        }
    }
    return calls;
}

// Arms the guard, runs `code`, disarms it and answers what it recorded (a
// call from one stack once). Empty when the guard does not watch.
inline std::vector<FsCall> MainThreadFsCalls(const std::function<void()>& code) {
    if (!FsGuardWatching()) {
        code();
        return {};
    }
    static int round = 0;
    const QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("records-%1.txt").arg(++round));
    qputenv("KAVIO_FS_GUARD", QFile::encodeName(file));
    kavio_fs_guard_arm();
    code();
    kavio_fs_guard_disarm();
    return ReadFsCalls(file);
}

// The calls whose path begins with one of `places` (a folder and what lies
// in it, or one path).
inline std::vector<FsCall> CallsUnder(const std::vector<FsCall>& calls, const QStringList& places) {
    std::vector<FsCall> under;
    for (const FsCall& call : calls)
        for (const QString& place : places)
            if (call.path.rfind(QFile::encodeName(place).toStdString(), 0) == 0) {
                under.push_back(call);
                break;
            }
    return under;
}

// "call path" a line, for a test's failure message.
inline std::string Describe(const std::vector<FsCall>& calls) {
    std::string text;
    for (const FsCall& c : calls) text += c.call + " " + c.path + "\n" + c.stack;
    return text;
}

} // namespace kavio::test
