// What a picture file holds beyond 8-bit opaque pixels is kept whichever way
// the user writes it where the format written holds it: the picture viewer's
// Save (after Rotate Clockwise) and Save As, a batch edit over the files, a
// conversion in place, Export Images. A PNG with an alpha gradient keeps its
// alpha channel (drawn over white only into a JPEG); a PNG of 16 bits a
// channel, colour or grey, keeps its depth in PNG and TIFF (a grey one stays
// grey in a JPEG); a CMYK JPEG is written in the colours its profile gives,
// with no profile of CMYK. A Save over a TIFF of several pages asks first,
// and offers Save As. Every edit of the Image menus keeps transparency.
#include "WritePathsFixture.h"

#include "coreimage/filters/CoreImageMenu.h"
#include "coreimage/filters/TPicEditCoreImageFilter.h"
#include "export/convert/ImgFormatExchanger.h"
#include "export/writer/KavioGraphicsExporter.h"
#include "model/ModelBackground.h"
#include "picture/edit/PictureFilter.h"
#include "platform/imaging/ColorProfiles.h"
#include "platform/imaging/ImageMetadata.h"
#include "picture/edit/PictureResizer.h"
#include "picture/edit/TPicEditChangeColor.h"
#include "picture/edit/TPicEditClop.h"
#include "picture/edit/TPicEditFilter.h"
#include "picture/edit/TPicEditReflect.h"
#include "picture/edit/TPicEditRotate.h"
#include "picture/edit/TPicEditResizer.h"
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

// 8 × 6 grey at 16 bits, with levels 8 bits cannot hold.
QImage DeepGreyPixels() {
    QImage image(8, 6, QImage::Format_Grayscale16);
    for (int y = 0; y < 6; ++y) {
        auto* line = reinterpret_cast<quint16*>(image.scanLine(y));
        for (int x = 0; x < 8; ++x) line[x] = quint16(7000 * x + 1000 * y + 3);
    }
    return image;
}

// The inks of a 32 × 32 CMYK JPEG in quadrants of 16 × 16 (whole blocks, so
// that each stays one colour): paper, cyan, red (magenta and yellow), black.
test::Inks CmykQuadrant(int x, int y) {
    static const test::Inks inks[4] = {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 255, 255, 0}, {0, 0, 0, 255}};
    return inks[(y >= 16 ? 2 : 0) + (x >= 16 ? 1 : 0)];
}

QByteArray CmykFile() { return test::CmykJpeg(32, 32, CmykQuadrant, test::PaperCmykProfile()); }

// The colours the profile gives the quadrants.
QImage CmykColours() {
    QImage image(32, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) image.setPixelColor(x, y, test::PaperCmykColour(CmykQuadrant(x, y)));
    return image;
}

QImage TurnedRight(const QImage& image) { return image.transformed(QTransform().rotate(90)); }

// What the file written must show.
enum class Holds { Alpha, OverWhite, Deep, DeepGrey, Grey, ProfileColours };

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
    case Holds::DeepGrey:
    case Holds::Grey: {
        const QImage::Format grey = holds == Holds::DeepGrey ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8;
        if (read.format() != grey) return {"written as format " + std::to_string(int(read.format()))};
        const QImage b = expected.convertToFormat(QImage::Format_Grayscale16);
        for (int y = 0; y < read.height(); ++y)
            for (int x = 0; x < read.width(); ++x) {
                const int want = reinterpret_cast<const quint16*>(b.constScanLine(y))[x];
                const int got = grey == QImage::Format_Grayscale16
                                    ? reinterpret_cast<const quint16*>(read.constScanLine(y))[x]
                                    : read.constScanLine(y)[x] * 257;
                // 8 bits of a lossy JPEG: within a few levels.
                if (std::abs(got - want) > (holds == Holds::DeepGrey ? 0 : 4 * 257))
                    faults.push_back(QStringLiteral("pixel %1,%2").arg(x).arg(y).toStdString());
            }
        break;
    }
    case Holds::ProfileColours: {
        // The middle of each quadrant (lossy: within a few levels).
        for (const QPoint at : {QPoint(8, 8), QPoint(24, 8), QPoint(8, 24), QPoint(24, 24)}) {
            const QColor a = read.pixelColor(at), b = expected.pixelColor(at);
            if (std::abs(a.red() - b.red()) > 6 || std::abs(a.green() - b.green()) > 6 ||
                std::abs(a.blue() - b.blue()) > 6)
                faults.push_back(QStringLiteral("colour at %1,%2: %3 for %4")
                                     .arg(at.x())
                                     .arg(at.y())
                                     .arg(a.name(), b.name())
                                     .toStdString());
        }
        // A profile, when there is one, is one of the pixels written.
        const QByteArray profile = imaging::SourceMetadata(PictureSource(FolderItem(path))).Profile();
        if (!profile.isEmpty() && imaging::SpaceOfProfile(profile) != imaging::ProfileSpace::Rgb)
            faults.push_back("a profile of another colour space than the pixels'");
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
        QByteArray file = {}; // a JPEG's bytes, written as pic.jpg (else the source as pic.png)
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
        {"grey 16-bit: Rotate Clockwise, then Save", DeepGreyPixels(), RotateAndSave, true, Holds::DeepGrey},
        {"grey 16-bit: Save As TIFF", DeepGreyPixels(), SaveAs("copy.tif"), false, Holds::DeepGrey},
        {"grey 16-bit: Save As JPEG (8 bits, grey)", DeepGreyPixels(), SaveAs("copy.jpg"), false, Holds::Grey},
        {"grey 16-bit: batch Turn Right", DeepGreyPixels(), BatchTurnRight, true, Holds::DeepGrey},
        {"grey 16-bit: conversion to TIFF", DeepGreyPixels(), ConvertInPlace("TIFF", "pic.tif"), false,
         Holds::DeepGrey},
        {"grey 16-bit: Export Images as PNG", DeepGreyPixels(), ExportImages("PNGf", "pic.png"), false,
         Holds::DeepGrey},
        {"CMYK: Rotate Clockwise, then Save", CmykColours(), RotateAndSave, true, Holds::ProfileColours, CmykFile()},
        {"CMYK: Save As PNG", CmykColours(), SaveAs("copy.png"), false, Holds::ProfileColours, CmykFile()},
        {"CMYK: batch Turn Right", CmykColours(), BatchTurnRight, true, Holds::ProfileColours, CmykFile()},
        {"CMYK: conversion to TIFF", CmykColours(), ConvertInPlace("TIFF", "pic.tif"), false, Holds::ProfileColours,
         CmykFile()},
        {"CMYK: Export Images as JPEG", CmykColours(), ExportImages("JFIF", "pic.jpg"), false,
         Holds::ProfileColours, CmykFile()},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ViewerInterfaceRef viewer = c.file.isEmpty()
                                              ? Setup(QStringLiteral("case%1").arg(++n), c.source)
                                              : Setup(QStringLiteral("case%1").arg(++n), QImage(), "pic.jpg", c.file);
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

// 96 × 32: the left third opaque colours, the middle third an alpha ramp
// from opaque down to 7, the right third fully transparent; wide enough
// that the blurs at their defaults leave the right third mostly clear.
QImage TransparentThirds() {
    QImage image(96, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 96; ++x) {
            const int alpha = x < 32 ? 255 : x < 64 ? 255 - 8 * (x - 32) : 0;
            image.setPixelColor(x, y, QColor(2 * x, 200 - 6 * y, 90, alpha));
        }
    return image;
}

// What an edit must leave of the transparency it was given.
enum class KeepsAlpha {
    Same,        // every pixel's alpha as it was (an edit of colour alone)
    Moved,       // the source's pixels, alpha included, in other places
    Transparent, // an eighth of the pixels or more still mostly clear (an edit that spreads alpha)
};

std::vector<std::string> AlphaFaults(const QString& path, const QImage& source, const QImage& moved, KeepsAlpha keeps) {
    if (keeps == KeepsAlpha::Moved) return PixelFaults(path, moved, Holds::Alpha);
    QImageReader reader(path);
    const QImage file = reader.read();
    if (file.isNull()) return {"unreadable: " + reader.errorString().toStdString()};
    if (!file.hasAlphaChannel()) return {"no alpha channel"};
    const QImage read = file.convertToFormat(QImage::Format_ARGB32);
    std::vector<std::string> faults;
    switch (keeps) {
    case KeepsAlpha::Same:
        if (read.size() != source.size()) return {"size differs"};
        for (int y = 0; y < read.height(); ++y)
            for (int x = 0; x < read.width(); ++x)
                if (qAlpha(read.pixel(x, y)) != qAlpha(source.pixel(x, y)))
                    faults.push_back(QStringLiteral("alpha at %1,%2").arg(x).arg(y).toStdString());
        break;
    case KeepsAlpha::Moved: break;
    case KeepsAlpha::Transparent: {
        int clear = 0;
        for (int y = 0; y < read.height(); ++y)
            for (int x = 0; x < read.width(); ++x) clear += qAlpha(read.pixel(x, y)) < 128;
        if (clear * 8 < read.width() * read.height()) faults.push_back(std::to_string(clear) + " mostly clear pixels");
        break;
    }
    }
    return faults;
}

// One edit of an Image menu, as its command makes it.
struct MenuEdit {
    QString label;
    std::function<std::shared_ptr<PicEditTask>()> make;
    KeepsAlpha keeps;
    QImage moved; // KeepsAlpha::Moved: the source as the edit leaves it
};

std::vector<MenuEdit> ImageMenuEdits(const QImage& source) {
    const auto colourOnly = [](const QString& item) {
        return item == "MPicCIColorControls" || item == "MPicCIExposureAdjust" || item == "MPicCIGammaAdjust" ||
               item == "MPicCustomCIHSVAdjust";
    };
    std::vector<MenuEdit> edits;
    for (const CoreImageMenu::Item& item : CoreImageMenu::Items()) {
        const auto newFilter = item.newFilter;
        edits.push_back({item.menuItem, [newFilter] { return std::make_shared<TPicEditCoreImageFilter>(newFilter()); },
                         colourOnly(item.menuItem) ? KeepsAlpha::Same : KeepsAlpha::Transparent, {}});
    }
    edits.push_back({"MPicRefH", [] { return std::make_shared<TPicEditReflect>(nullptr, true, false); },
                     KeepsAlpha::Moved, source.mirrored(false, true)});
    edits.push_back({"MPicTurnL", [] { return std::make_shared<TPicEditTurn>(nullptr, false); }, KeepsAlpha::Moved,
                     source.transformed(QTransform().rotate(270))});
    edits.push_back({"MPicRotateWithAngle",
                     [] { return std::make_shared<TPicEditRotate>(nullptr, 30.0, true, Color{255, 255, 255, 0}); },
                     KeepsAlpha::Transparent, {}});
    edits.push_back({"MPicResize",
                     [] { return std::make_shared<TPicEditResizer>(nullptr, PictureResizer::CreateMaxPixelResizer(48, 48)); },
                     KeepsAlpha::Transparent, {}});
    edits.push_back({"MPicClop (folder window)",
                     [] { return std::make_shared<TPicEditClop>(Coordinates::sRect{8, 4, 80, 20}); }, KeepsAlpha::Moved,
                     source.copy(8, 4, 80, 20)});
    edits.push_back({"MPicColorHSV",
                     [] { return std::make_shared<TPicEditChangeColor>(nullptr, TPicEditChangeColor::ModeHSV, 40, 10, -10); },
                     KeepsAlpha::Same, {}});
    edits.push_back({"MPicFilterItem (3 × 3 box blur)",
                     [] {
                         PictureFilter box;
                         box.InitWithArchive(QStringLiteral("3,9,1,1,1,1,1,1,1,1,1,0,0.000,"));
                         return std::make_shared<TPicEditFilter>(nullptr, &box);
                     },
                     KeepsAlpha::Transparent, {}});
    return edits;
}

// Every edit of the picture viewer's Image menu, then Ctrl+S, and every one
// of the folder window's, on the selection with Overwrite: the file written
// keeps the picture's transparency as the edit leaves it.
TEST_F(KeptPixelsTest, EveryEditOfTheImageMenusKeepsTransparency) {
    const QImage source = TransparentThirds();
    int n = 0;
    for (const MenuEdit& edit : ImageMenuEdits(source)) {
        {
            SCOPED_TRACE((edit.label + " in the picture viewer, then Save").toStdString());
            Setup(QStringLiteral("viewer%1").arg(++n), source);
            const PictureViewerStatusRef tab = Tab();
            const EditablePictureRef img = tab->GetImg();
            ASSERT_TRUE(img);
            const Picture edited = edit.make()->Run(Variant(img->Picture(false))).ObjectAs<PictureObject>();
            ASSERT_TRUE(edited);
            img->Stack(nullptr);
            img->ChangePicture(edited, nullptr);
            const FolderItem written = Save(tab);
            ASSERT_TRUE(written.Exists());
            EXPECT_EQ(AlphaFaults(written.NativePath(), source, edit.moved, edit.keeps), std::vector<std::string>{});
        }
        {
            SCOPED_TRACE((edit.label + " in the folder window, Overwrite").toStdString());
            const ViewerInterfaceRef viewer = Setup(QStringLiteral("batch%1").arg(n), source);
            AnswerOverwrite();
            EXPECT_TRUE(OFI::ViewerOFI_PostPicEditTask(viewer, edit.make(), false));
            Drain();
            EXPECT_EQ(AlphaFaults(pic.NativePath(), source, edit.moved, edit.keeps), std::vector<std::string>{});
        }
    }
}

} // namespace
} // namespace kavio::commands_test::kept_pixels
