// A conversion into a folder killed (kill -9) while it writes: once a later
// start has cleaned up, the folder holds whole copies of a run of the list
// from its start, under their own names, and nothing else: what the user
// sees there is which pictures were done. With new files made without a
// name and, as on a file system that makes none, under temporary names.
#include "export/convert/TExchangeImgFormat.h"
#include "export/writer/KavioGraphicsExporter.h"
#include "runtime/files/Leftovers.h"
#include "runtime/files/NewFileBeside.h"
#include "support/KilledChild.h"
#include "support/Pixels.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageReader>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace kavio {
namespace {

constexpr char kConversionRoot[] = "KAVIO_KILLED_CONVERSION_ROOT";   // holds source/, out-<n>/ and state/
constexpr char kConversionNamed[] = "KAVIO_KILLED_CONVERSION_NAMED"; // "1": new files under names
constexpr int kConversionPictures = 10;
constexpr int kConversionWidth = 1200, kConversionHeight = 900;

TEST(KilledConversionChild, ConvertsUntilKilled) {
    if (qEnvironmentVariableIsEmpty(kConversionRoot)) GTEST_SKIP() << "only run as the parent's child";
    std::optional<files::ScopedNamedNewFiles> named;
    if (qgetenv(kConversionNamed) == "1") named.emplace();
    const QString root = qEnvironmentVariable(kConversionRoot);
    // As the program does at its start.
    ASSERT_EQ(files::Leftovers::KeepRecordIn(QFile::encodeName(root) + "/state"), 0);
    FList files;
    for (int i = 0; i < kConversionPictures; ++i)
        files.AddFile(FolderItem(root + QStringLiteral("/source/p%1.png").arg(i)));
    test::KilledChildReady();
    for (int n = 0;; ++n) {
        const QString out = root + QStringLiteral("/out-%1").arg(n);
        QDir().mkpath(out);
        auto task = std::make_shared<TExchangeImgFormat>(&files, std::make_shared<KavioGraphicsExporter>("JPEG"),
                                                         FolderItem(out), QStringLiteral("jpg"));
        task->SetWorkerCount(2);
        task->Run();
    }
}

TEST(KilledConversionTest, WhatARunKilledLeftIsARunOfWholeCopiesFromTheListsStart) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/source")));
    const QImage noise = test::Noise(kConversionWidth, kConversionHeight);
    for (int i = 0; i < kConversionPictures; ++i)
        ASSERT_TRUE(noise.save(root + QStringLiteral("/source/p%1.png").arg(i), "PNG"));
    int converted = 0;
    for (const bool named : {false, true}) {
        // Once the first copy has its name: as it begins the next, and
        // further into the batch.
        for (const int afterMs : {0, 40, 250}) {
            SCOPED_TRACE(std::string(named ? "under names" : "without names") + ", killed after " +
                         std::to_string(afterMs) + " ms");
            for (const QString& out : QDir(root).entryList({QStringLiteral("out-*")}, QDir::Dirs))
                ASSERT_TRUE(QDir(root + '/' + out).removeRecursively());
            QProcess child;
            ASSERT_TRUE(test::StartKilledChild(child, "KilledConversionChild.ConvertsUntilKilled",
                                               {{QString::fromLatin1(kConversionRoot), root},
                                                {QString::fromLatin1(kConversionNamed),
                                                 named ? QStringLiteral("1") : QStringLiteral("0")}}));
            const QString first = root + QStringLiteral("/out-0/p0.jpg");
            for (int i = 0; i < 60000 && !QFile::exists(first); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
            test::KillChild(child);
            // The next start.
            files::Leftovers::RemoveLeftovers(QFile::encodeName(root) + "/state");
            for (const QString& out : QDir(root).entryList({QStringLiteral("out-*")}, QDir::Dirs)) {
                const QStringList names =
                    QDir(root + '/' + out).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
                QStringList expected;
                for (int i = 0; i < names.size() && i < kConversionPictures; ++i)
                    expected << QStringLiteral("p%1.jpg").arg(i);
                expected.sort();
                EXPECT_EQ(names, expected) << out.toStdString();
                for (const QString& name : names) {
                    QImageReader reader(root + '/' + out + '/' + name);
                    EXPECT_EQ(reader.read().size(), QSize(kConversionWidth, kConversionHeight))
                        << out.toStdString() << '/' << name.toStdString() << " is not whole";
                }
                converted += int(names.size());
            }
        }
    }
    EXPECT_GT(converted, 0) << "no run got as far as a copy";
}

} // namespace
} // namespace kavio
