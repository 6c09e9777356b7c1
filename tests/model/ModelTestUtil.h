// Fixtures shared by the model's test programs.
#pragma once

#include "model/KavioFile.h"
#include "model/previews/KavioGCDMng.h"
#include "model/previews/PreviewSettings.h"
#include "runtime/FolderItem.h"
#include "support/Pixels.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

namespace kavio::test {

inline FolderItem WriteImage(const QString& path, const QImage& image, const char* format = nullptr, int quality = 90) {
    EXPECT_TRUE(image.save(path, format, quality)) << path.toStdString();
    return FolderItem(path);
}

inline FolderItem WriteText(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    return FolderItem(path);
}

// Sets the file's modification time to whole seconds plus nanoseconds.
inline void SetMTime(const QString& path, time_t seconds, long nanoseconds = 0) {
    struct timespec times[2];
    times[0].tv_sec = seconds;
    times[0].tv_nsec = nanoseconds;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// The names of a folder in the order the file system lists them.
inline QList<QByteArray> ListingOrder(const QString& folder) {
    QList<QByteArray> names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) return names;
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name != "." && name != "..") names.append(name);
    }
    ::closedir(dir);
    return names;
}

// Whether red, green, blue and alpha each differ by `tolerance` at the most.
inline bool NearWithAlpha(QColor a, QColor b, int tolerance = 40) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// A temporary XDG home (so the thumbnail cache is private), default preview
// settings and the thumbnail bridge ready.
class ModelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        KavioFolderMng::ReadPreviewSettings(nullptr);
        KavioGCDMng::InitKavioGCDMng();
        KavioGCDMng::SetLibrary(nullptr);
        KavioGCDMng::SetWaitLimitMs(30000);
    }
    void TearDown() override {
        KavioFolderMng::ReadPreviewSettings(nullptr);
        KavioGCDMng::SetLibrary(nullptr);
        KavioGCDMng::SetWaitLimitMs(30000);
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    // After the folder: it waits for the workers while the folder is there.
    ScopedXdgHome xdg_;
};

} // namespace kavio::test
