// The picture writer's settings dialog: layouts by the writer's flags, the
// format and quality controls, the size limit, the working copy written back
// only by OK, the encoded preview and the file-size estimate.
#include "export/settings/WinKavioGraphicsExporterSettimgsWithResizer.h"
#include "export/writer/KavioGraphicsExporter.h"
#include "folderview/panels/imageview/MivoImgView.h"
#include "messages/MC.h"
#include "model/bundle/BundlePictures.h"
#include "support/MainThreadFsCalls.h"
#include "support/Pixels.h"
#include "support/QtPrinters.h"
#include "support/ScopedLanguage.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <gtest/gtest.h>

#include <functional>

namespace kavio {
namespace {

using Dialog = WinKavioGraphicsExporterSettimgsWithResizer;

// Each pixel tells where it lies: red and green the column's and the row's
// low bytes, blue their high bits.
Picture CoordinatePicture(int w, int h) {
    // qRgb gives an opaque pixel, so the premultiplied format keeps the three colour bytes exactly
    // as they are written.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // Blue holds four high bits of x in its upper half and four of y in its lower half, so
    // positions stay unique up to 4095. Pixel (300, 299) becomes red 44, green 43, blue 0x11.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, ((x >> 8) << 4) | (y >> 8)));
    return PictureObject::FromImage(image);
}

// Reverses CoordinatePicture's packing: red 44, green 43, blue 0x11 gives 44 | 256 = 300 and 43 |
// 256 = 299. It holds only for pixels copied unchanged; scaling or a lossy encoder would give
// false positions.
QPoint OriginOf(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return {qRed(p) | ((qBlue(p) >> 4) << 8), qGreen(p) | ((qBlue(p) & 0xF) << 8)};
}

// findText gives -1 for a name the menu lacks, and setting that index clears the selection, so a
// misspelt format shows up as an empty menu.
void SelectFormat(Dialog& d, const QString& name) { d.PMFormat()->setCurrentIndex(d.PMFormat()->findText(name)); }

class ExporterSettingsDialogTest : public ::testing::Test {
protected:
    // Runs the writer's request with the dialog as requester; `act` works on
    // the open dialog and must close it.
    bool Request(KavioGraphicsExporter& writer, const Picture& sample, const std::function<void(Dialog&)>& act) {
        // A sample already at hand is wrapped as one that has come, so both overloads run the same
        // request.
        return Request(writer, PictureLater::Now(sample), act);
    }
    bool Request(KavioGraphicsExporter& writer, const PictureLaterRef& sample,
                 const std::function<void(Dialog&)>& act) {
        // The requester is shared by all writers, so the previous one is kept and put back below;
        // otherwise later tests would open this dialog too.
        const auto old = KavioGraphicsExporter::SetSettingsRequester(&Dialog::RequestSettings);
        bool acted = false;
        // The request blocks in the modal dialog's own event loop, so the script has to be queued
        // before the call. The zero timer fires once that loop runs, with the dialog open.
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
            // A failed assertion here leaves only the lambda. `acted` then stays false, and the
            // check after the request reports that the script never ran.
            ASSERT_NE(dialog, nullptr);
            acted = true;
            act(*dialog);
            // Cancels a dialog the script left open; without this the modal loop would not end and
            // the test would hang.
            if (dialog->isVisible()) dialog->PBCancel()->click();
        });
        const bool answer = writer.RequestSettingsWhileReading(sample, nullptr);
        KavioGraphicsExporter::SetSettingsRequester(old);
        EXPECT_TRUE(acted);
        return answer;
    }

    // Set up before each test's body, so the dialogs take their captions in one language whatever
    // the machine uses.
    test::ScopedLanguage japanese{QStringLiteral("ja")};
};

TEST_F(ExporterSettingsDialogTest, LayoutFollowsTheWritersFlags) {
    struct Row {
        const char* label;
        bool formatChangeable, sizeChangeable;
        bool formatEnabled, sizeShown;
        QPoint quality, slider, value;
        int panelTop, height;
    };
    // Without the size row the quality controls sit beside the format menu, and everything below
    // moves up by 36: the panel from 107 to 71, the height from 388 to 352. The slider and its
    // value keep their offsets from the quality label, 72 to the right in either place.
    const Row rows[] = {
        {"fixed format, no size", false, false, false, false, {205, 28}, {277, 27}, {277, 47}, 71, 352},
        {"both changeable", true, true, true, true, {20, 61}, {92, 60}, {92, 80}, 107, 388},
        {"size only", false, true, false, true, {20, 61}, {92, 60}, {92, 80}, 107, 388},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        KavioGraphicsExporter writer("PNG");
        writer.IsFormatChangableInSettingsDialog = r.formatChangeable;
        writer.IsSizeChangableInSettingsDialog = r.sizeChangeable;
        Dialog d;
        d.Init(test::SolidPicture(40, 30, Qt::red), writer);
        d.show();
        EXPECT_EQ(d.PMFormat()->isEnabled(), r.formatEnabled);
        EXPECT_EQ(d.PMFormat()->currentText(), QStringLiteral("PNG"));
        // isHidden tells whether the control itself was hidden, whatever the state of its parents.
        for (QWidget* w : {static_cast<QWidget*>(d.CBMaxSize()), static_cast<QWidget*>(d.TFMaxSizePx()),
                           static_cast<QWidget*>(d.LbSizePx())})
            EXPECT_EQ(!w->isHidden(), r.sizeShown);
        EXPECT_EQ(d.LbQuality()->pos(), r.quality);
        EXPECT_EQ(d.SlQuality()->pos(), r.slider);
        EXPECT_EQ(d.LbQualityValue()->pos(), r.value);
        EXPECT_EQ(d.PlBottomCont()->y(), r.panelTop);
        EXPECT_EQ(d.height(), r.height);
        EXPECT_EQ(d.width(), 423);
        // The buttons keep their corner: 19 from the right, 18 from the bottom.
        EXPECT_EQ(d.PBOK()->mapTo(&d, QPoint(0, 0)), QPoint(324, r.height - 38));
        // The dialog grows by 177 in width and 100 in height, and the button moves by just that:
        // 324 + 177 = 501, and height - 38 + 100 = height + 62.
        d.resize(600, r.height + 100);
        EXPECT_EQ(d.PBOK()->mapTo(&d, QPoint(0, 0)), QPoint(501, r.height + 62));
        EXPECT_EQ(d.LbQuality()->pos(), r.quality) << "other controls stay";
    }
}

// A sample still being read: the dialog shows at once, its original's view
// empty under "Loading...", and makes its views and estimate when the sample
// comes, as it makes them for a sample given at once.
TEST_F(ExporterSettingsDialogTest, ASampleStillComingIsShownWhenItComes) {
    KavioGraphicsExporter writer("JPEG");
    writer.Quality = 40;
    const Picture sample = test::SolidPicture(40, 30, Qt::red);
    // The reference for the estimate's text. The sample has 1,200 pixels, few enough to be encoded
    // whole, so no random blocks can make the two dialogs' estimates differ.
    Dialog atOnce;
    atOnce.Init(sample, writer);

    const PictureLaterRef coming = PictureLater::Coming();
    Dialog d;
    d.InitWhileReading(coming, writer);
    d.show();
    EXPECT_TRUE(d.LbLoading()->isVisible());
    EXPECT_EQ(d.LbLoading()->text(), MC::Loading_r());
    EXPECT_EQ(d.PVOrg()->Image(), nullptr);
    EXPECT_FALSE(d.LbSize()->isVisible());
    EXPECT_TRUE(d.PBOK()->isEnabled());

    // The views are checked directly after this call with no events processed between, so the
    // dialog has to take the sample within Give itself.
    coming->Give(sample);
    EXPECT_FALSE(d.LbLoading()->isVisible());
    EXPECT_EQ(d.PVOrg()->Image(), sample);
    ASSERT_NE(d.PVComp()->Image(), nullptr) << "the preview is made once the sample came";
    EXPECT_TRUE(d.LbSize()->isVisible());
    EXPECT_EQ(d.LbSize()->text(), atOnce.LbSize()->text());

    // None could be read: the dialog's own picture, as for no sample.
    const PictureLaterRef none = PictureLater::Coming();
    Dialog without;
    without.InitWhileReading(none, writer);
    none->Give(nullptr);
    EXPECT_EQ(without.PVOrg()->Image(), PicAbout());
    // This dialog is never shown, so isVisible would be false in any case; isHidden tells that the
    // label was really taken away.
    EXPECT_TRUE(without.LbLoading()->isHidden());
}

// OK and Cancel do not wait for the sample; one that comes after the dialog
// has gone is dropped.
TEST_F(ExporterSettingsDialogTest, TheAnswerDoesNotWaitForTheSample) {
    KavioGraphicsExporter writer("PNG");
    writer.IsFormatChangableInSettingsDialog = true;
    const PictureLaterRef coming = PictureLater::Coming();
    EXPECT_TRUE(Request(writer, coming, [](Dialog& d) {
        EXPECT_TRUE(d.LbLoading()->isVisible());
        SelectFormat(d, QStringLiteral("JPEG"));
        d.PBOK()->click();
    }));
    // The format chosen reached the caller's writer though no sample had been given.
    EXPECT_EQ(writer.OutputFileType(), QStringLiteral("JPEG"));
    EXPECT_FALSE(Request(writer, coming, [](Dialog& d) { d.PBCancel()->click(); }));
    // Two requests have waited for this sample, one ended by OK and one by Cancel. Giving it now
    // must reach neither of their dialogs.
    coming->Give(test::SolidPicture(40, 30, Qt::red));
    EXPECT_TRUE(coming->Came());
}

TEST_F(ExporterSettingsDialogTest, FormatChoiceDrivesTheQualitySlider) {
    KavioGraphicsExporter writer("PNG"); // quality -1
    writer.IsFormatChangableInSettingsDialog = true;
    Dialog d;
    d.Init(test::SolidPicture(40, 30, Qt::blue), writer);
    EXPECT_FALSE(d.SlQuality()->isEnabled());
    EXPECT_FALSE(d.LbQualityValue()->isEnabled());
    EXPECT_EQ(d.LbQualityValue()->text(), QStringLiteral("-")) << "a format without a quality keeps its \"-\"";

    SelectFormat(d, QStringLiteral("JPEG"));
    EXPECT_TRUE(d.SlQuality()->isEnabled());
    // A slider set to the value it already has emits no valueChanged, so the working copy's
    // quality cannot depend on that signal alone when the format changes.
    EXPECT_EQ(d.SlQuality()->value(), 50);
    EXPECT_EQ(d.Exporter()->Quality, 50) << "the quality shown, though the slider stood at 50 already";
    // Format gives the type's identifier, while OutputFileType gives the short name that the menu
    // shows.
    EXPECT_EQ(d.Exporter()->Format(), QStringLiteral("public.jpeg"));
    d.SlQuality()->setValue(70);
    EXPECT_EQ(d.Exporter()->Quality, 70);
    EXPECT_EQ(d.LbQualityValue()->text(), QStringLiteral("70"));

    SelectFormat(d, QStringLiteral("PNG"));
    EXPECT_FALSE(d.SlQuality()->isEnabled());
    // The slider moves to 100 for a format without quality, yet the 70 chosen for JPEG has to
    // survive in the working copy, as checked below.
    EXPECT_EQ(d.SlQuality()->value(), 100);
    EXPECT_EQ(d.LbQualityValue()->text(), QStringLiteral("-"));
    EXPECT_EQ(d.Exporter()->Quality, 70) << "a disabled slider changes nothing";
    EXPECT_EQ(d.Exporter()->OutputFileType(), QStringLiteral("PNG"));
    EXPECT_EQ(writer.Quality, -1) << "the caller's writer is untouched while open";
    EXPECT_EQ(writer.Format(), QStringLiteral("public.png"));

    // A format the menu does not list (GIF): no row, the slider stays usable.
    KavioGraphicsExporter gif("JPEG");
    gif.SetFormat(QStringLiteral("GIF"));
    Dialog g;
    g.Init(test::SolidPicture(40, 30, Qt::blue), gif);
    EXPECT_EQ(g.PMFormat()->currentIndex(), -1);
    // The menu still has its own four rows: the unlisted format is not added to it.
    EXPECT_EQ(g.PMFormat()->count(), 4);
    EXPECT_TRUE(g.SlQuality()->isEnabled());
}

TEST_F(ExporterSettingsDialogTest, TheQualityShownIsTheOneARunWritesAfterOkAsAfterCancel) {
    // A photo-like sample: every quality gives other bytes.
    QImage detail(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < detail.height(); ++y)
        for (int x = 0; x < detail.width(); ++x) detail.setPixel(x, y, qRgb((x * 37 + y * 11) & 0xFF, (x * y) & 0xFF, (x ^ y) * 4));
    const Picture sample = PictureObject::FromImage(detail);
    QTemporaryDir dir;
    // Saves over the same file each time and returns its bytes, so two writers compare by what
    // they really write and not by their settings.
    const auto written = [&](const KavioGraphicsExporter& writer) {
        const QString path = dir.filePath(QStringLiteral("out.jpg"));
        EXPECT_TRUE(writer.SavePicture(path, sample));
        return test::ReadAll(path);
    };
    // After OK the writer may hold the shown number; after Cancel it still holds -1. Both have to
    // write the same bytes, so the number shown for -1 has to be the quality the encoder uses by
    // default.
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        KavioGraphicsExporter writer("JPEG");
        ASSERT_EQ(writer.Quality, -1) << "the encoder's default";
        QString shown;
        EXPECT_EQ(Request(writer, sample, [&](Dialog& d) {
                      shown = d.LbQualityValue()->text();
                      EXPECT_EQ(d.SlQuality()->value(), shown.toInt());
                      (ok ? d.PBOK() : d.PBCancel())->click();
                  }),
                  ok);
        KavioGraphicsExporter atShown("JPEG");
        atShown.Quality = shown.toInt();
        EXPECT_EQ(written(writer), written(atShown)) << "shown " << shown.toStdString();
        // The control for the comparison above: if the sample encoded alike at every quality, the
        // equality would prove nothing. It also requires the quality shown to be other than 50.
        atShown.Quality = 50;
        EXPECT_NE(written(writer), written(atShown)) << "the comparison tells qualities apart";
    }

    // Where the slider does not apply (disabled), the writer keeps its own.
    KavioGraphicsExporter png("PNG");
    EXPECT_TRUE(Request(png, test::SolidPicture(40, 30, Qt::blue), [](Dialog& d) {
        EXPECT_EQ(d.LbQualityValue()->text(), QStringLiteral("-"));
        d.PBOK()->click();
    }));
    // The dash stands for no number, so OK must not turn the disabled slider's position into a
    // quality.
    EXPECT_EQ(png.Quality, -1);
}

TEST_F(ExporterSettingsDialogTest, OnlyOkWritesTheSettingsBack) {
    KavioGraphicsExporter writer("JPEG");
    writer.Quality = 80;
    writer.IsFormatChangableInSettingsDialog = true;
    writer.IsSizeChangableInSettingsDialog = true;
    // One description of the settings taken beforehand lets a single comparison catch any of the
    // three changes made before Cancel.
    const QByteArray before = writer.SettingsDescription();

    EXPECT_FALSE(Request(writer, test::SolidPicture(100, 80, Qt::green), [](Dialog& d) {
        SelectFormat(d, QStringLiteral("TIFF"));
        d.CBMaxSize()->setChecked(true);
        d.TFMaxSizePx()->setText(QStringLiteral("64"));
        d.PBCancel()->click();
    }));
    EXPECT_EQ(writer.SettingsDescription(), before);

    EXPECT_TRUE(Request(writer, test::SolidPicture(100, 80, Qt::green), [](Dialog& d) {
        EXPECT_EQ(d.SlQuality()->value(), 80);
        // The box comes before the text: switching the limit on fills the field with the sample's
        // size, which would overwrite a number typed earlier.
        d.CBMaxSize()->setChecked(true);
        d.TFMaxSizePx()->setText(QStringLiteral("640"));
        d.PBOK()->click();
    }));
    EXPECT_TRUE(writer.IsLimitMaxSizePx);
    EXPECT_EQ(writer.MaxSizePx, 640);
    EXPECT_EQ(writer.Quality, 80);
    EXPECT_TRUE(writer.IsFormatChangableInSettingsDialog) << "the dialog flags are the caller's";

    // Opened with the limit on at 800: shown, but the field stays disabled.
    writer.MaxSizePx = 800;
    EXPECT_TRUE(Request(writer, test::SolidPicture(100, 80, Qt::green), [](Dialog& d) {
        EXPECT_TRUE(d.CBMaxSize()->isChecked());
        EXPECT_EQ(d.TFMaxSizePx()->text(), QStringLiteral("800"));
        EXPECT_FALSE(d.TFMaxSizePx()->isEnabled());
        d.CBMaxSize()->setChecked(false);
        d.PBOK()->click();
    }));
    EXPECT_FALSE(writer.IsLimitMaxSizePx);
    // Switching the limit off clears the number as well, so the old 800 does not stay behind in
    // the writer.
    EXPECT_EQ(writer.MaxSizePx, 0);
}

TEST_F(ExporterSettingsDialogTest, SwitchingTheLimitOnStartsAtTheSamplesSize) {
    KavioGraphicsExporter writer("JPEG");
    writer.IsSizeChangableInSettingsDialog = true;
    Dialog d;
    d.Init(test::SolidPicture(4000, 3000, Qt::gray), writer);
    d.CBMaxSize()->setChecked(true);
    EXPECT_EQ(d.TFMaxSizePx()->text(), QStringLiteral("4000"));
    EXPECT_TRUE(d.TFMaxSizePx()->isEnabled());
    // focusWidget remembers the child that was given the focus even while the dialog is not shown,
    // so the test needs no active window.
    EXPECT_EQ(d.focusWidget(), d.TFMaxSizePx());
    // The whole number is selected, so typing replaces it instead of adding digits to it.
    EXPECT_EQ(d.TFMaxSizePx()->selectedText(), QStringLiteral("4000"));
    EXPECT_EQ(d.Exporter()->MaxSizePx, 4000);

    // Text without a usable number must give no limit. The check accepts any value up to zero, so
    // a negative entry may be kept as it is.
    for (const char* text : {"abc", "", "-20"}) {
        d.TFMaxSizePx()->setText(QString::fromLatin1(text));
        EXPECT_LE(d.Exporter()->MaxSizePx, 0) << text << ": nothing is reduced";
    }
    // The leading digits count and the unit after them is ignored.
    d.TFMaxSizePx()->setText(QStringLiteral("1000px"));
    EXPECT_EQ(d.Exporter()->MaxSizePx, 1000);

    d.CBMaxSize()->setChecked(false);
    EXPECT_EQ(d.TFMaxSizePx()->text(), QString());
    EXPECT_FALSE(d.TFMaxSizePx()->isEnabled());
    EXPECT_EQ(d.Exporter()->MaxSizePx, 0);
    EXPECT_FALSE(d.Exporter()->IsLimitMaxSizePx);
}

TEST_F(ExporterSettingsDialogTest, EstimateSampleIsWholeUpTo90000PixelsElseRandomBlocks) {
    Dialog d;
    // Exactly 90,000 pixels, the largest picture taken whole: the very same object comes back, not
    // a copy.
    const Picture small = CoordinatePicture(300, 300);
    EXPECT_EQ(d.CreateCompSamplePicture(small, 1.0), small);
    EXPECT_EQ(d.CreateCompSamplePicture(small, 0.0), nullptr);
    EXPECT_EQ(d.CreateCompSamplePicture(nullptr, 1.0), nullptr);

    // One column more makes 90,300 pixels, just past the limit, so blocks are drawn instead.
    const Picture big = CoordinatePicture(301, 300);
    // Fixes the sequence of random blocks, so a second dialog with the same seed can repeat it
    // below.
    d.SetRandomSeed(7);
    const Picture sample = d.CreateCompSamplePicture(big, 0.5);
    ASSERT_NE(sample, nullptr);
    // 24 x 24 blocks of 8 x 8 pixels, 36,864 pixels in all.
    ASSERT_EQ(sample->Image().size(), QSize(192, 192));
    for (int by = 0; by < 24; ++by) {
        for (int bx = 0; bx < 24; ++bx) {
            // Every block is a copy of an 8 x 8 block of the picture on its
            // 8-pixel grid.
            const QPoint origin = OriginOf(sample->Image(), bx * 8, by * 8);
            ASSERT_EQ(origin.x() % 8, 0);
            ASSERT_EQ(origin.y() % 8, 0);
            // The last whole block in a row of 301 pixels starts at 288 and ends at 295; one at
            // 296 would run past the edge. The bound of 294 lets the first pass and stops the
            // second.
            ASSERT_LT(origin.x(), 301 - 7);
            // The block's far corner has to come from 7 further along both axes, which shows that
            // the block was neither scaled nor put together from different places.
            ASSERT_EQ(OriginOf(sample->Image(), bx * 8 + 7, by * 8 + 7), origin + QPoint(7, 7));
        }
    }
    Dialog same;
    same.SetRandomSeed(7);
    // The second argument differs from the first call's 0.5 and the blocks are still equal: for a
    // large picture it does not affect which blocks are drawn.
    EXPECT_EQ(same.CreateCompSamplePicture(big, 1.0)->Image(), sample->Image()) << "seeded: the same blocks";
    EXPECT_NE(d.CreateCompSamplePicture(big, 1.0)->Image(), sample->Image()) << "each call draws anew";
}

// The figures fit a fixed cost of 2,700 bytes per file. The sample's other 10,000 bytes scale with
// the pixels, 10,000 x 750,000 / 36,864 = 203,450, and the fixed cost is added once, giving
// 206,150. Scaling all 12,700 bytes would give about 258,000.
TEST_F(ExporterSettingsDialogTest, EstimateCountsTheFileOverheadOnce) {
    // 4000 x 3000 at a limit of 1000: 750,000 pixels; a 192 x 192 sample of
    // 12,700 bytes.
    EXPECT_EQ(Dialog::EstimateBytes(750000, 36864, 12700), 206150);
    // 206,150 / 1024 is 201.3, and the fraction is dropped.
    EXPECT_EQ(Dialog::EstimateText(206150), QStringLiteral("201KB"));
    EXPECT_EQ(Dialog::EstimateText(Dialog::EstimateBytes(100, 100, 900)), QStringLiteral("-")) << "negative";
    // Exactly one kilobyte still gives the dash, not 1KB.
    EXPECT_EQ(Dialog::EstimateText(1024), QStringLiteral("-"));

    KavioGraphicsExporter writer("PNG");
    Dialog d;
    // 120,000 pixels are past the limit for a whole sample and no seed is set, so the number
    // varies between runs; only the text around it is checked.
    d.Init(CoordinatePicture(400, 300), writer);
    EXPECT_FALSE(d.LbSize()->isHidden());
    EXPECT_TRUE(d.LbSize()->text().startsWith(MC::FileSize() + QStringLiteral(" : ")));
    EXPECT_TRUE(d.LbSize()->text().endsWith(QStringLiteral("KB"))) << d.LbSize()->text().toStdString();
}

TEST_F(ExporterSettingsDialogTest, PreviewFollowsTheVisiblePartAndTheQuality) {
    KavioGraphicsExporter writer("JPEG");
    Dialog d;
    // A picture in which every place looks different: with a plain colour, scrolling would leave
    // the encoded part the same.
    d.Init(CoordinatePicture(1000, 800), writer);
    d.show();
    ASSERT_NE(d.PVComp()->Image(), nullptr);
    EXPECT_EQ(d.PVComp()->Image()->Image().size(), QSize(180, 180));
    // The image is held by value, so it keeps the old pixels when the dialog makes a new preview.
    const QImage before = d.PVComp()->Image()->Image();
    const QString estimate = d.LbSize()->text();
    d.PVOrg()->SetScrollX(d.PVOrg()->ScrollX() + 200);
    EXPECT_NE(d.PVComp()->Image()->Image(), before) << "the newly visible part is encoded";
    // With 800,000 pixels the estimate rests on random blocks; drawing them again at each scroll
    // would make the number jump while no setting changed.
    EXPECT_EQ(d.LbSize()->text(), estimate) << "the estimate keeps its sample";

    d.SlQuality()->setValue(5);
    QApplication::processEvents();
    EXPECT_NE(d.PVComp()->grab().toImage(), d.PVOrg()->grab().toImage());
    d.SlQuality()->setValue(100);
    EXPECT_NE(d.LbSize()->text(), QString());

    // No sample: the bundle picture in both views, no estimate shown.
    Dialog none;
    none.Init(nullptr, writer);
    EXPECT_EQ(none.PVOrg()->Image(), PicAbout());
    EXPECT_NE(none.PVComp()->Image(), nullptr);
    EXPECT_TRUE(none.LbSize()->isHidden());
}

TEST_F(ExporterSettingsDialogTest, ThePreviewAndTheEstimateAskNoDisk) {
    // Without the guard no calls would be recorded, and the test would pass without checking
    // anything.
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    // Opened, its quality and size limit changed, and closed: the encodes
    // the preview and the estimate show are made and read in memory, in
    // every format the dialog offers.
    const std::string temporary = QDir::tempPath().toStdString();
    for (const char* format : {"JPEG", "PNG", "TIFF", "BMP"}) {
        SCOPED_TRACE(format);
        KavioGraphicsExporter writer(format);
        QImage preview;
        QString estimate;
        const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
            // The dialog lives inside the measured function, so its closing is watched too. What
            // it showed is copied out, as it is gone by the time of the checks.
            Dialog d;
            d.Init(CoordinatePicture(1000, 800), writer);
            d.SlQuality()->setValue(90);
            d.CBMaxSize()->setChecked(true);
            preview = d.PVComp()->Image() ? d.PVComp()->Image()->Image() : QImage();
            estimate = d.LbSize()->text();
        });
        // Qt's own reads of the desktop's settings aside: the temporary folder.
        for (const test::FsCall& call : calls) EXPECT_NE(call.path.rfind(temporary, 0), 0u) << test::Describe({call});
        // Proves that the encodes took place: a dialog that made no preview would ask no disk
        // either.
        ASSERT_FALSE(preview.isNull());
        EXPECT_EQ(preview.size(), QSize(180, 180));
        // Either unit may appear: 800,000 pixels at three bytes each, uncompressed, come to about
        // 2.4 million bytes, while a compressed format can stay below a megabyte.
        EXPECT_TRUE(estimate.endsWith(QStringLiteral("KB")) || estimate.endsWith(QStringLiteral("MB")))
            << estimate.toStdString();
    }
}

} // namespace
} // namespace kavio
