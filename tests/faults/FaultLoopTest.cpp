// The loop itself: it finds the writes that break the rule (a file written
// over in place, a temporary left behind, a failure nobody hears of) and
// passes the one that keeps it (a new file beside, synced, renamed over).
#include "FaultLoop.h"

#include "core/prefs/SafeSave.h"
#include "support/TestSupport.h"

#include <QtCore/QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace kavio::faults {
namespace {

const QByteArray kOld(3000, 'o');
const QByteArray kNew(5000, 'n');

// Writes straight into the file, as a plain open with O_TRUNC does.
bool WriteInPlace(const QByteArray& path, const QByteArray& bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = true;
    for (qsizetype at = 0; ok && at < bytes.size(); at += 1000) ok = ::write(fd, bytes.constData() + at, 1000) == 1000;
    return ::close(fd) == 0 && ok;
}

// A new file beside, never removed when a later step fails.
bool WriteLeavingTemporaries(const QByteArray& path, const QByteArray& bytes) {
    const QByteArray temp = path + ".new";
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written && ::rename(temp.constData(), path.constData()) == 0;
}

TEST(FaultLoopTest, FindsWritesThatBreakTheRuleAndPassesTheCheckedOne) {
    if (!Shim::Loaded()) GTEST_SKIP() << "the fault library is not loaded";
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray file = folder + "/settings.pref";
    struct Case {
        const char* label;
        std::function<bool()> write;
        bool tellsFailures;
        const char* found; // the start of a broken rule found; nullptr: none
    } cases[] = {
        {"written in place", [&] { return WriteInPlace(file, kNew); }, true, "not whole: "},
        {"a temporary left behind", [&] { return WriteLeavingTemporaries(file, kNew); }, true, "left behind: "},
        {"a failure not told", [&] { return SafeSave::WriteFileUnnoted(QFile::decodeName(file), kNew); }, false,
         "not told: "},
        {"the checked path", [&] { return SafeSave::WriteFileUnnoted(QFile::decodeName(file), kNew); }, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        bool failed = false;
        Operation op;
        op.name = QString::fromLatin1(c.label);
        op.roots = {folder};
        op.setup = [&] {
            Empty(folder);
            ASSERT_TRUE(test::WriteAll(QFile::decodeName(file), kOld));
            failed = false;
        };
        op.run = [&] { failed = !c.write(); };
        op.told = [&] { return c.tellsFailures && failed; };
        const Outcome outcome = RunFaultLoop(op);
        EXPECT_GE(outcome.calls, 3);
        EXPECT_EQ(outcome.runs, outcome.calls * 3) << "every call, failing with ENOSPC, with EIO, and on a full disk";
        if (!c.found) {
            EXPECT_EQ(outcome.faults, std::vector<std::string>{});
            continue;
        }
        const bool found = std::any_of(outcome.faults.begin(), outcome.faults.end(), [&](const std::string& fault) {
            return fault.find(std::string("): ") + c.found) != std::string::npos;
        });
        EXPECT_TRUE(found) << (outcome.faults.empty() ? std::string("nothing found") : outcome.faults[0]);
    }
}

TEST(FaultLoopTest, SamplesTheCallsOfALongRunAndTakesEveryOneOfAShortOne) {
    const Sample sample;
    EXPECT_EQ(Ns(5, sample), (std::vector<long>{1, 2, 3, 4, 5}));
    const std::vector<long> ns = Ns(10000, sample);
    EXPECT_LE(long(ns.size()), sample.all);
    EXPECT_EQ(ns.front(), 1);
    EXPECT_EQ(ns.back(), 10000) << "the last call (the rename that ends a write) is always among them";
    EXPECT_TRUE(std::is_sorted(ns.begin(), ns.end()));
}

} // namespace
} // namespace kavio::faults
