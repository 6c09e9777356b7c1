// A child run of this test program on one test, killed (kill -9) at some
// moment of its work: for tests of what a killed run leaves behind. The
// child says "ready" (KilledChildReady) once its work begins.
#pragma once

#include "support/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <csignal>
#include <cstdio>
#include <utility>
#include <vector>

namespace kavio::test {

inline void KilledChildReady() {
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
}

// Starts the child on `test` (a gtest filter) with `variables` added to its
// environment; false when it did not get ready within a minute.
inline bool StartKilledChild(QProcess& child, const char* test,
                             const std::vector<std::pair<QString, QString>>& variables) {
    QProcessEnvironment environment = ChildTestEnvironment();
    for (const auto& [name, value] : variables) environment.insert(name, value);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + QLatin1String(test)});
    QByteArray output;
    while (!output.contains("ready\n")) {
        if (!child.waitForReadyRead(60000)) return false;
        output += child.readAllStandardOutput();
    }
    return true;
}

inline void KillChild(QProcess& child) {
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(60000);
}

} // namespace kavio::test
