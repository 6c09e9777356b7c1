// The icon tests' world: a temporary folder of files, a private XDG home (the
// icon pictures and thumbnails land there), the desktop's metadata and file
// manager replaced by fakes, and thumbnails drawn by a function of the test
// (a file's "picture" is what the function draws for its name).
#pragma once

#include "fileops/icons/IconMaker.h"
#include "model/KavioFile.h"
#include "platform/files/NSWorkSpace.h"
#include "support/FakeFileManager.h"
#include "support/FakeMetadataStore.h"
#include "support/TestSupport.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <gtest/gtest.h>
#include <functional>
#include <map>

namespace kavio::test {

// A thumbnail as a thumbnailer makes it: the picture fitted into the bound,
// never enlarged.
inline Picture FitThumbnail(const QImage& original, int width, int height) {
    if (original.isNull() || width < 1 || height < 1) return nullptr;
    if (original.width() <= width && original.height() <= height) return PictureObject::FromImage(original);
    return PictureObject::FromImage(
        original.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

inline QImage Solid(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromRgba(colour));
    return image;
}

class IconFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ws.SetMetadataStore(meta);
        ws.SetFileManagerBridge(fm);
    }
    void TearDown() override {
        ws.SetMetadataStore(nullptr);
        ws.SetFileManagerBridge(nullptr);
    }

    KavioFileRef File(const QString& name) {
        const FolderItem item = root.Child(name);
        if (!item.Exists()) {
            EXPECT_TRUE(WriteAll(item.NativePath(), "x"));
        }
        return KavioFile::New(item);
    }
    // Thumbnails of the pictures named in `pictures` (by file name); none
    // for other files.
    IconMaker::ThumbnailSource Source() {
        return [this](const KavioFileRef& file, int width, int height) -> Picture {
            ++asked;
            auto it = pictures.find(file->TrueFolderItem().Name());
            return it == pictures.end() ? nullptr : FitThumbnail(it->second, width, height);
        };
    }
    bool HasCustomIcon(const KavioFileRef& file) {
        return meta->GetString(file->TrueFolderItem().PathBytes(), "metadata::custom-icon").has_value();
    }

    QTemporaryDir tmp;
    // After the folder: it waits for the workers while the folder is there.
    ScopedXdgHome xdg;
    FolderItem root{tmp.path()};
    CocoaLibMod::NSWorkSpace& ws = CocoaLibMod::NSWorkSpace::sharedWorkspace();
    std::shared_ptr<FakeMetadataStore> meta = std::make_shared<FakeMetadataStore>();
    std::shared_ptr<FakeFileManager> fm = std::make_shared<FakeFileManager>();
    std::map<QString, QImage> pictures;
    int asked = 0;
};

} // namespace kavio::test
