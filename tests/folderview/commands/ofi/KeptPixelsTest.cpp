// What a picture file holds beyond 8-bit opaque pixels is kept whichever way
// the user writes it where the format written holds it: the picture viewer's
// Save (after Rotate Clockwise) and Save As, a batch edit over the files, a
// conversion in place, Export Images. A PNG with an alpha gradient keeps its
// alpha channel (drawn over white only into a JPEG); a PNG of 16 bits a
// channel keeps its depth in PNG and TIFF. A Save over a TIFF of several
// pages asks first, and offers Save As.
#include "WritePathsFixture.h"

#include "export/convert/ImgFormatExchanger.h"
#include "export/writer/KavioGraphicsExporter.h"
#include "model/ModelBackground.h"
#include "picture/edit/TPicEditTurn.h"
#include "runtime/SaveAsDialog.h"
#include "tasks/AppQuitLocker.h"
#include "tasks/TaskMng.h"
#include "viewers/PictureViewerMng.h"
#include "viewers/PictureViewerSettings.h"

#include "../../../platform/imaging/ImagingFixtures.h"

#include <QtGui/QImageReader>
#include <QtGui/QTransform>
#include <optional>

// A namespace of its own: the batched build compiles the write-path tests
// in one unit, and each has its own Write and cases.
namespace kavio::commands_test::kept_pixels {
namespace {

// 8 × 6, colours across and down, alpha from opaque at the left to 31 at
// the right, and a fully transparent 2 × 2 corner at the bottom right.
QImage AlphaPixels() {
    QImage image(8, 6, QImage::Format_ARGB32);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixelColor(x, y, QColor(30 * x, 40 * y, 200, x >= 6 && y >= 4 ? 0 : 255 - 32 * x));
    return image;
}

// 8 × 6 at 16 bits a channel, opaque, with values 8 bits cannot hold.
QImage DeepPixels() {
    QImage image(8, 6, QImage::Format_RGBX64);
    for (int y = 0; y < 6; ++y) {
        auto* line = reinterpret_cast<QRgba64*>(image.scanLine(y));
        for (int x = 0; x < 8; ++x)
            line[x] = QRgba64::fromRgba64(quint16(1000 * x + 3), quint16(9000 * y + 5), 0x8001, 0xffff);
    }
    return image;
}

QImage TurnedRight(const QImage& image) { return image.transformed(QTransform().rotate(90)); }

// What the file written must show.
enum class Holds { Alpha, OverWhite, Deep };

std::vector<std::string> PixelFaults(const QString& path, const QImage& expected, Holds holds) {
    std::vector<std::string> faults;
    QImageReader reader(path);
    const QImage read = reader.read();
    if (read.isNull()) return {"unreadable: " + reader.errorString().toStdString()};
    if (read.size() != expected.size()) return {"size differs"};
    switch (holds) {
    case Holds::Alpha: {
        if (!read.hasAlphaChannel()) return {"no alpha channel"};
        const QImage a = read.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage b = expected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                if (qAlpha(p) != qAlpha(q) || std::abs(qRed(p) - qRed(q)) > 1 || std::abs(qGreen(p) - qGreen(q)) > 1 ||
                    std::abs(qBlue(p) - qBlue(q)) > 1)
                    faults.push_back(QStringLiteral("pixel %1,%2").arg(x).arg(y).toStdString());
            }
        break;
    }
    case Holds::OverWhite: {
        // The transparent corner is white, not black (lossy: near white).
        const QColor c = read.pixelColor(expected.width() - 1, expected.height() - 1);
        if (c.red() < 200 || c.green() < 200 || c.blue() < 200) faults.push_back("transparent corner not white");
        break;
    }
    case Holds::Deep: {
        if (read.depth() != 64) return {"written at " + std::to_string(read.depth()) + " bits a pixel"};
        const QImage a = read.convertToFormat(QImage::Format_RGBX64);
        const QImage b = expected.convertToFormat(QImage::Format_RGBX64);
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixelColor(x, y).rgba64() != b.pixelColor(x, y).rgba64())
                    faults.push_back(QStringLiteral("pixel %1,%2").arg(x).arg(y).toStdString());
        break;
    }
    }
    return faults;
}

class KeptPixelsTest : public WritePathsFixture {
public:
    // A folder holding the picture as pic.png (or the bytes as `name`),
    // shown in a folder window with it selected.
    ViewerInterfaceRef Setup(const QString& where, const QImage& pixels, const QString& name = "pic.png",
                             const QByteArray& bytes = {}) {
        dir = MakeDir(where);
        pic = dir.Child(name);
        if (bytes.isEmpty()) EXPECT_TRUE(pixels.save(pic.NativePath(), "PNG"));
        else EXPECT_TRUE(test::WriteAll(pic.NativePath(), bytes));
        const KavioFolderRef folder = KavioFolderMng::NewKavioFolderForMainView(dir);
        ViewerInterfaceRef viewer = ViewerOn(folder);
        Select(folder, {name});
        return viewer;
    }
    // A picture tab on the picture.
    PictureViewerStatusRef Tab() const {
        auto tab = std::make_shared<PictureViewerStatus>();
        tab->File = KavioFile::New(pic);
        return tab;
    }
    // Image ▸ Rotate Clockwise in the tab: the turn edit on its picture.
    static void RotateClockwise(const PictureViewerStatusRef& tab) {
        const EditablePictureRef img = tab->GetImg();
        ASSERT_TRUE(img);
        TPicEditTurn turn(nullptr, true);
        const Picture turned = turn.Run(Variant(img->Picture(false))).ObjectAs<PictureObject>();
        ASSERT_TRUE(turned);
        img->Stack(nullptr);
        img->ChangePicture(turned, nullptr);
    }
    // Ctrl+S in the tab; the file written, or nil.
    static FolderItem Save(const PictureViewerStatusRef& tab) {
        std::optional<FolderItem> written;
        if (!PictureViewerMng::SavePicture(tab, false, [&](const FolderItem& w) { written = w; })) return {};
        EXPECT_TRUE(test::WaitUntil([&] { return written.has_value(); }));
        return written.value_or(FolderItem());
    }

    FolderItem dir;
    FolderItem pic;

};

// Does what the user does; answers the file written.
using Write = std::function<FolderItem(KeptPixelsTest&, const ViewerInterfaceRef&)>;

FolderItem RotateAndSave(KeptPixelsTest& t, const ViewerInterfaceRef&) {
    const PictureViewerStatusRef tab = t.Tab();
    KeptPixelsTest::RotateClockwise(tab);
    return KeptPixelsTest::Save(tab);
}

Write SaveAs(const char* name) {
    return [=](KeptPixelsTest& t, const ViewerInterfaceRef&) {
        const FolderItem to = t.dir.Child(QLatin1String(name));
        const SaveAsDialog::ScopedRunner chooser([to](const SaveAsDialog&) { return to; });
        return PictureViewerMng::SavePictureAs(t.Tab()) ? to : FolderItem();
    };
}

FolderItem BatchTurnRight(KeptPixelsTest& t, const ViewerInterfaceRef& viewer) {
    t.AnswerOverwrite();
    EXPECT_TRUE(OFI::ViewerOFI_PostPicEditTask(viewer, std::make_shared<TPicEditTurn>(nullptr, true), false));
    t.Drain();
    return t.pic;
}

Write ConvertInPlace(const char* code, const char* made) {
    return [=](KeptPixelsTest& t, const ViewerInterfaceRef& viewer) {
        EXPECT_TRUE(OFI::ViewerOFI_ExchangeTo(viewer, QLatin1String(code)));
        t.Drain();
        return t.dir.Child(QLatin1String(made));
    };
}

Write ExportImages(const char* code, const char* made) {
    return [=](KeptPixelsTest& t, const ViewerInterfaceRef&) {
        ImgFormatExchanger job;
        job.AddFile(t.pic);
        job.SetFormat(QLatin1String(code));
        const FolderItem folder = t.dir.Child(QStringLiteral("out"));
        EXPECT_EQ(folder.CreateAsFolder(), 0);
        job.SetLocation(folder);
        EXPECT_NE(job.DoExchange(t.background), nullptr);
        t.Drain();
        return folder.Child(QLatin1String(made));
    };
}

TEST_F(KeptPixelsTest, EveryWayOfWritingKeepsAlphaAndDepthWhereTheFormatHoldsThem) {
    struct Case {
        const char* label;
        QImage source;
        Write write;
        bool turned;
        Holds holds;
    };
    const std::vector<Case> cases = {
        {"alpha: Rotate Clockwise, then Save", AlphaPixels(), RotateAndSave, true, Holds::Alpha},
        {"alpha: Save As PNG", AlphaPixels(), SaveAs("copy.png"), false, Holds::Alpha},
        {"alpha: Save As TIFF", AlphaPixels(), SaveAs("copy.tif"), false, Holds::Alpha},
        {"alpha: Save As JPEG (no alpha)", AlphaPixels(), SaveAs("copy.jpg"), false, Holds::OverWhite},
        {"alpha: batch Turn Right", AlphaPixels(), BatchTurnRight, true, Holds::Alpha},
        {"alpha: conversion to TIFF", AlphaPixels(), ConvertInPlace("TIFF", "pic.tif"), false, Holds::Alpha},
        {"alpha: conversion to BMP (no alpha)", AlphaPixels(), ConvertInPlace("BMPf", "pic.bmp"), false,
         Holds::OverWhite},
        {"alpha: Export Images as PNG", AlphaPixels(), ExportImages("PNGf", "pic.png"), false, Holds::Alpha},
        {"16-bit: Rotate Clockwise, then Save", DeepPixels(), RotateAndSave, true, Holds::Deep},
        {"16-bit: Save As TIFF", DeepPixels(), SaveAs("copy.tif"), false, Holds::Deep},
        {"16-bit: batch Turn Right", DeepPixels(), BatchTurnRight, true, Holds::Deep},
        {"16-bit: conversion to TIFF", DeepPixels(), ConvertInPlace("TIFF", "pic.tif"), false, Holds::Deep},
        {"16-bit: Export Images as PNG", DeepPixels(), ExportImages("PNGf", "pic.png"), false, Holds::Deep},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ViewerInterfaceRef viewer = Setup(QStringLiteral("case%1").arg(++n), c.source);
        const FolderItem written = c.write(*this, viewer);
        ASSERT_TRUE(written.Exists()) << written.NativePath().toStdString();
        const QImage expected = c.turned ? TurnedRight(c.source) : c.source;
        EXPECT_EQ(PixelFaults(written.NativePath(), expected, c.holds), std::vector<std::string>{});
    }
}

TEST_F(KeptPixelsTest, SaveOverAFileOfSeveralPagesAsksFirstAndOffersSaveAs) {
    const QByteArray pages = test::TwoPageTiff(8, 6, Qt::red, 5, 4, Qt::blue);
    Setup(QStringLiteral("pages"), QImage(), QStringLiteral("m.tif"), pages);
    const PictureViewerStatusRef tab = Tab();
    RotateClockwise(tab);
    const QString asked = MC::FillMsg(MC::Msg_SaveImg_PagesLost_q(), QStringLiteral("m.tif"), QStringLiteral("2"));

    // Cancel: nothing written.
    Answer(MessageButton::Cancel);
    EXPECT_TRUE(Save(tab).IsNull());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].message, asked);
    EXPECT_EQ(test::ReadAll(pic.NativePath()), pages);

    // Save As (the default): the edited picture goes elsewhere, the file
    // keeps its pages.
    Answer(MessageButton::Action);
    const FolderItem copy = dir.Child(QStringLiteral("turned.tif"));
    {
        const SaveAsDialog::ScopedRunner chooser([copy](const SaveAsDialog&) { return copy; });
        EXPECT_TRUE(PictureViewerMng::SavePicture(tab, false, nullptr));
    }
    EXPECT_EQ(Messages().size(), 2u);
    EXPECT_EQ(test::ReadAll(pic.NativePath()), pages);
    EXPECT_EQ(QImage(copy.NativePath()).size(), QSize(6, 8));

    // Overwrite on a tab of the file itself: written with one page, and the
    // next Save asks no more.
    const PictureViewerStatusRef again = Tab();
    RotateClockwise(again);
    Answer(MessageButton::Alternate);
    EXPECT_EQ(Save(again), pic);
    EXPECT_EQ(Messages().size(), 3u);
    EXPECT_EQ(QImageReader(pic.NativePath()).imageCount(), 1);
    EXPECT_EQ(QImage(pic.NativePath()).size(), QSize(6, 8));
    RotateClockwise(again);
    EXPECT_EQ(Save(again), pic);
    EXPECT_EQ(Messages().size(), 3u);
}

} // namespace
} // namespace kavio::commands_test::kept_pixels
