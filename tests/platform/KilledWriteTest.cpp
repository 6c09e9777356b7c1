// A run killed (kill -9) while it writes leaves nothing behind once a later
// start has cleaned up: a settings file saved over and over, a picture saved
// over and over, folders copied one after another, each with new files made
// without a name and, as on a file system that makes none, under temporary
// names. Each file is then the one that was there or the one being written,
// whole, and nothing else is left: no temporary of ours, no half copy. The
// writes run in a child run of this test program, killed at some moment of
// its work.
#include "core/prefs/SafeSave.h"
#include "platform/imaging/ImageEncoder.h"
#include "runtime/files/CopyEngine.h"
#include "runtime/files/Leftovers.h"
#include "runtime/files/NewFileBeside.h"
#include "support/FileTreeSupport.h"
#include "support/KilledChild.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace kavio {
namespace {

constexpr char kKilledWay[] = "KAVIO_KILLED_WAY";         // settings, picture, copy, hold
constexpr char kKilledRoot[] = "KAVIO_KILLED_ROOT";       // holds user/, state/ and source/
constexpr char kKilledNamed[] = "KAVIO_KILLED_NAMED";     // "1": new files under names
constexpr qsizetype kKilledSettingsSize = 8 << 20;        // a settings file of 8 MB
constexpr int kKilledWidth = 1600, kKilledHeight = 1200;

QByteArray KilledTestSettings(char fill) { return QByteArray(kKilledSettingsSize, fill); }

QImage KilledTestPicture() {
    QImage image(kKilledWidth, kKilledHeight, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x % 251, y % 241, (x * y) % 239));
    return image;
}

TEST(KilledWriteChild, WritesUntilKilled) {
    if (qEnvironmentVariableIsEmpty(kKilledWay)) GTEST_SKIP() << "only run as the parent's child";
    std::optional<files::ScopedNamedNewFiles> named;
    if (qgetenv(kKilledNamed) == "1") named.emplace();
    const QByteArray root = qgetenv(kKilledRoot), user = root + "/user", way = qgetenv(kKilledWay);
    // As the program does at its start.
    ASSERT_EQ(files::Leftovers::KeepRecordIn(root + "/state"), 0);
    if (way == "hold") {
        files::NewFile held;
        ASSERT_EQ(held.OpenBeside(user + "/held", ".kavio-save-"), 0);
        ASSERT_EQ(SafeSave::WriteAll(held.Fd(), "held"), 0);
        test::KilledChildReady();
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    if (way == "settings") {
        const QByteArray one = KilledTestSettings('1'), two = KilledTestSettings('2');
        test::KilledChildReady();
        for (int i = 0;; ++i) SafeSave::WriteFileAtomically(QFile::decodeName(user + "/kavio5.pref"), i % 2 ? two : one);
    }
    if (way == "picture") {
        const QImage picture = KilledTestPicture();
        test::KilledChildReady();
        for (;;) imaging::WriteImageFile(picture, QFile::decodeName(user + "/picture.png"), "png", -1);
    }
    if (way == "copy") {
        test::KilledChildReady();
        // One batch, flushed at its end: the run's time goes into copying.
        CopyEngine engine;
        for (int i = 0; i < 60; ++i)
            engine.Copy(FolderItem::FromNativeBytes(root + "/source"),
                        FolderItem::FromNativeBytes(user + "/copy-" + QByteArray::number(i)));
        engine.Finish();
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    FAIL() << "no such way: " << way.constData();
}

class KilledWriteTest : public ::testing::Test {
protected:
    QByteArray Root() const { return QFile::encodeName(dir_.path()); }
    QByteArray User() const { return Root() + "/user"; }
    QByteArray State() const { return Root() + "/state"; }
    QByteArray Source() const { return Root() + "/source"; }

    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir().mkpath(QFile::decodeName(User())));
        // What a copy copies: a folder of files and a folder in it, some 4 MB.
        ASSERT_TRUE(QDir().mkpath(QFile::decodeName(Source() + "/inner")));
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(test::WriteBytes(Source() + (i % 2 ? "/inner/f" : "/f") + QByteArray::number(i),
                                         QByteArray(1 << 20, char('a' + i))));
    }

    // Starts the child on its way; false when it did not get ready.
    bool Start(QProcess& child, const char* way, bool named) {
        return test::StartKilledChild(child, "KilledWriteChild.WritesUntilKilled",
                                      {{QString::fromLatin1(kKilledWay), QString::fromLatin1(way)},
                                       {QString::fromLatin1(kKilledRoot), dir_.path()},
                                       {QString::fromLatin1(kKilledNamed), named ? QStringLiteral("1") : QStringLiteral("0")}});
    }
    // Names directly in the folder.
    static QList<QByteArray> Top(const QByteArray& folder) {
        QList<QByteArray> names;
        for (const QByteArray& rel : test::NamesUnder(folder))
            if (!rel.contains('/')) names << rel;
        return names;
    }

    QTemporaryDir dir_;
};

TEST_F(KilledWriteTest, AKillDuringAWriteLeavesNothingOnceTheNextStartCleanedUp) {
    const QByteArray one = KilledTestSettings('1'), two = KilledTestSettings('2');
    for (const char* way : {"settings", "picture", "copy"}) {
        for (const bool named : {false, true}) {
            // At once, and in the middle of the work.
            for (const int afterMs : {5, 120}) {
                SCOPED_TRACE(std::string(way) + (named ? ", under names" : ", without names") + ", killed after " +
                             std::to_string(afterMs) + " ms");
                test::RemoveTree(User());
                ASSERT_TRUE(QDir().mkpath(QFile::decodeName(User())));
                QProcess child;
                ASSERT_TRUE(Start(child, way, named)) << "the child did not start its work";
                std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
                test::KillChild(child);
                // The next start.
                files::Leftovers::RemoveLeftovers(State());
                EXPECT_TRUE(Top(State()).isEmpty()) << "the dead run's record stays";
                for (const QByteArray& name : Top(User())) {
                    const QByteArray path = User() + '/' + name;
                    if (QByteArray(way) == "settings") {
                        if (name != "kavio5.pref") {
                            ADD_FAILURE() << "left behind: " << name.constData();
                            continue;
                        }
                        const QByteArray bytes = test::ReadAll(QFile::decodeName(path));
                        EXPECT_TRUE(bytes == one || bytes == two) << "not whole: " << bytes.size() << " bytes";
                    } else if (QByteArray(way) == "picture") {
                        if (name != "picture.png") {
                            ADD_FAILURE() << "left behind: " << name.constData();
                            continue;
                        }
                        QImageReader reader(QFile::decodeName(path));
                        const QImage read = reader.read();
                        EXPECT_EQ(read.size(), QSize(kKilledWidth, kKilledHeight)) << reader.errorString().toStdString();
                    } else {
                        if (!name.startsWith("copy-")) {
                            ADD_FAILURE() << "left behind: " << name.constData();
                            continue;
                        }
                        EXPECT_EQ(test::SnapshotTree(path, false, false), test::SnapshotTree(Source(), false, false))
                            << name.constData() << " is not a whole copy";
                    }
                }
            }
        }
    }
}

TEST_F(KilledWriteTest, WhatARunningProgramWritesStaysUntilItIsGone) {
    QProcess child;
    ASSERT_TRUE(Start(child, "hold", true));
    ASSERT_EQ(test::TempNamesUnder(User()).size(), 1) << "the child holds a file under a temporary name";
    // Another start meanwhile: the running program's file and record stay.
    EXPECT_EQ(files::Leftovers::RemoveLeftovers(State()), 0);
    EXPECT_EQ(test::TempNamesUnder(User()).size(), 1);
    EXPECT_EQ(Top(State()).size(), 1);
    test::KillChild(child);
    EXPECT_EQ(files::Leftovers::RemoveLeftovers(State()), 1);
    EXPECT_TRUE(Top(User()).isEmpty());
    EXPECT_TRUE(Top(State()).isEmpty());
}

} // namespace
} // namespace kavio
