// A photo written in an edited or new form keeps its EXIF, XMP, IPTC and
// colour profile, whichever way the user writes it: the picture viewer's
// Save (after a turn) and Save As, a batch edit over the files, a conversion
// in place, Export Images. The photo is stored turned (Orientation 6) and
// read upright: every file written holds upright pixels and Orientation 1,
// its own size and no thumbnail of the old pixels.
#include "WritePathsFixture.h"

#include "export/convert/ImgFormatExchanger.h"
#include "export/convert/TExchangeImgFormat.h"
#include "export/writer/KavioGraphicsExporter.h"
#include "model/ModelBackground.h"
#include "picture/edit/TPicEditTurn.h"
#include "runtime/SaveAsDialog.h"
#include "support/CameraPhoto.h"
#include "tasks/AppQuitLocker.h"
#include "tasks/TaskMng.h"
#include "viewers/PictureViewerMng.h"
#include "viewers/PictureViewerSettings.h"

#include <QtGui/QTransform>

// A namespace of its own: the batched build compiles the write-path tests
// in one unit, and each has its own Write and cases.
namespace kavio::commands_test::kept_metadata {
namespace {

using Faults = std::vector<std::string>;

class KeptMetadataTest : public WritePathsFixture {
public:
    // A folder holding the photo, shown in a folder window with it selected.
    ViewerInterfaceRef Setup(const QString& where) {
        dir = MakeDir(where);
        photo = dir.Child(QStringLiteral("photo.jpg"));
        test::WriteCameraPhoto(photo.NativePath(), 6);
        const KavioFolderRef folder = KavioFolderMng::NewKavioFolderForMainView(dir);
        ViewerInterfaceRef viewer = ViewerOn(folder);
        Select(folder, {QStringLiteral("photo.jpg")});
        return viewer;
    }
    // A picture tab on the photo.
    PictureViewerStatusRef Tab() const {
        auto tab = std::make_shared<PictureViewerStatus>();
        tab->File = KavioFile::New(photo);
        return tab;
    }

    FolderItem dir;
    FolderItem photo;

};

// Does what the user does; answers the file written.
using Write = std::function<FolderItem(KeptMetadataTest&, const ViewerInterfaceRef&)>;

// The folder window's conversion of the selected photo in place.
Write ConvertInPlace(const char* code, const char* made) {
    return [=](KeptMetadataTest& t, const ViewerInterfaceRef& viewer) {
        EXPECT_TRUE(OFI::ViewerOFI_ExchangeTo(viewer, QLatin1String(code)));
        t.Drain();
        return t.dir.Child(QLatin1String(made));
    };
}

// Export Images of the photo into the subfolder (empty: its own folder).
Write ExportImages(const char* code, const char* into, const char* made) {
    return [=](KeptMetadataTest& t, const ViewerInterfaceRef&) {
        ImgFormatExchanger job;
        job.AddFile(t.photo);
        job.SetFormat(QLatin1String(code));
        if (*into) {
            const FolderItem folder = t.dir.Child(QLatin1String(into));
            EXPECT_EQ(folder.CreateAsFolder(), 0);
            job.SetLocation(folder);
        }
        EXPECT_NE(job.DoExchange(t.background), nullptr);
        t.Drain();
        return FolderItem(t.dir.NativePath() + QLatin1Char('/') + QLatin1String(made));
    };
}

// The photo upright, and turned a quarter clockwise.
QImage Upright() { return test::UprightPhoto(); }
QImage Turned() { return test::UprightPhoto().transformed(QTransform().rotate(90)); }

TEST_F(KeptMetadataTest, EveryWayOfWritingAPhotoKeepsItsMetadataMendedForItsUprightPixels) {
    struct Case {
        const char* label;
        Write write;
        QImage pixels; // what the file written shows
        test::PhotoHolds holds;
    };
    const std::vector<Case> cases = {
        {"viewer: Rotate Clockwise, then Save",
         [](KeptMetadataTest& t, const ViewerInterfaceRef&) {
             const PictureViewerStatusRef tab = t.Tab();
             const EditablePictureRef img = tab->GetImg();
             img->Stack(nullptr);
             img->ChangePicture(PictureObject::FromImage(
                                    img->Picture(false)->Image().transformed(QTransform().rotate(90))),
                                nullptr);
             std::optional<FolderItem> written;
             EXPECT_TRUE(PictureViewerMng::SavePicture(tab, false, [&](const FolderItem& w) { written = w; }));
             EXPECT_TRUE(test::WaitUntil([&] { return written.has_value(); }));
             return written.value_or(FolderItem());
         },
         Turned(), test::kHoldsAll},
        {"viewer: Save As PNG",
         [](KeptMetadataTest& t, const ViewerInterfaceRef&) {
             const FolderItem png = t.dir.Child(QStringLiteral("photo.png"));
             const SaveAsDialog::ScopedRunner chooser([png](const SaveAsDialog&) { return png; });
             return PictureViewerMng::SavePictureAs(t.Tab()) ? png : FolderItem();
         },
         Upright(), test::kHoldsAll},
        {"batch edit: Turn Right over the file",
         [](KeptMetadataTest& t, const ViewerInterfaceRef& viewer) {
             t.AnswerOverwrite();
             EXPECT_TRUE(OFI::ViewerOFI_PostPicEditTask(viewer, std::make_shared<TPicEditTurn>(nullptr, true), false));
             t.Drain();
             return t.photo;
         },
         Turned(), test::kHoldsAll},
        {"conversion in place to PNG", ConvertInPlace("PNGf", "photo.png"), Upright(), test::kHoldsAll},
        {"conversion in place to TIFF", ConvertInPlace("TIFF", "photo.tif"), Upright(), test::kHoldsAll},
        {"Export Images as JPEG", ExportImages("JPEG", "out", "out/photo.jpg"), Upright(), test::kHoldsAll},
        {"Export Images as BMP (holds none)", ExportImages("BMPf", "", "photo.bmp"), Upright(), test::kHoldsNone},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ViewerInterfaceRef viewer = Setup(QStringLiteral("case%1").arg(++n));
        const FolderItem written = c.write(*this, viewer);
        ASSERT_TRUE(written.Exists()) << written.NativePath().toStdString();
        EXPECT_EQ(test::PixelFaults(written.NativePath(), c.pixels), Faults{});
        EXPECT_EQ(test::MetadataFaults(written.NativePath(), c.pixels.size(), c.holds), Faults{});
    }
}

} // namespace
} // namespace kavio::commands_test::kept_metadata
