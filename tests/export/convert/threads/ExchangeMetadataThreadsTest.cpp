// Export Images with several workers: each copy, written while the others
// are, keeps its photo's EXIF, XMP, IPTC and colour profile (exiv2 reads and
// writes XMP on every worker at once).
#include "../ConvertFixture.h"

#include "export/convert/ImgFormatExchanger.h"
#include "export/convert/TExchangeImgFormat.h"
#include "support/CameraPhoto.h"

#include <thread>

namespace kavio::convert_test {
namespace {

TEST(ExchangeMetadataThreads, EveryCopyKeepsItsPhotosMetadata) {
    ConvertFolder dir;
    ImgFormatExchanger job;
    const QString photos = dir.Folder(QStringLiteral("photos"));
    for (int i = 0; i < 4; ++i) {
        const QString path = photos + QStringLiteral("/%1.jpg").arg(i);
        test::WriteCameraPhoto(path, 6);
        job.AddFile(FolderItem(path));
    }
    job.SetFormat(QStringLiteral("PNGf"));
    job.SetLocation(FolderItem(dir.Folder(QStringLiteral("out"))));
    FList files;
    for (int i = 0; i < job.Count(); ++i) files.AddFile(job.GetFileAtIndex(i));
    auto task = std::make_shared<TExchangeImgFormat>(&files, job.Writer(), job.GetLocation(), job.GetExtension());
    task->SetWorkerCount(4);
    // Run from a thread of its own: this one started the exiv2 tool (a
    // forked child sharing its memory), which ThreadSanitizer does not follow.
    std::thread runner([&] { task->Run(); });
    runner.join();

    ASSERT_FALSE(task->HasError());
    ASSERT_EQ(dir.Names(QStringLiteral("out")).size(), 4);
    for (const QString& name : dir.Names(QStringLiteral("out"))) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.Path(QStringLiteral("out/") + name);
        EXPECT_EQ(test::MetadataFaults(path, test::kPhotoUpright, test::kHoldsAll), std::vector<std::string>{});
        EXPECT_EQ(test::PixelFaults(path, test::UprightPhoto()), std::vector<std::string>{});
    }
}

} // namespace
} // namespace kavio::convert_test
