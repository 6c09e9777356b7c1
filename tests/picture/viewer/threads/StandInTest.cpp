// A large picture opened at the zoom that fits: shown first from its
// reduced decode while the loading worker reads the picture itself, then
// swapped for it in the same place on screen, the picture's pixels those of
// a plain read.
#include "picture/viewer/ViewerFixture.h"

#include "folderview/panels/single/MivoImgViewEdit.h"
#include "viewers/status/PictureStandIn.h"

#include <QtGui/QImageWriter>
#include <QtWidgets/QLabel>
#include <QtGui/QPainter>

#include <cmath>

namespace kavio::viewer_test {
namespace {

// Colours that change across the picture, so a wrong place or scale shows.
QImage Gradients(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient across(0, 0, w, 0), down(0, 0, 0, h);
    across.setColorAt(0, Qt::red);
    across.setColorAt(1, Qt::blue);
    down.setColorAt(0, QColor(0, 255, 0, 0));
    down.setColorAt(1, QColor(0, 255, 0, 200));
    p.fillRect(image.rect(), across);
    p.fillRect(image.rect(), down);
    return image;
}

// The mean difference of the colour components of two pictures of one size.
double MeanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int r = 0; r < x.height(); ++r) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
        for (int c = 0; c < x.width(); ++c)
            sum += std::abs(qRed(p[c]) - qRed(q[c])) + std::abs(qGreen(p[c]) - qGreen(q[c])) +
                   std::abs(qBlue(p[c]) - qBlue(q[c]));
    }
    return sum / (3.0 * x.width() * x.height());
}

class StandInTest : public ViewerFixture {
protected:
    KavioFileRef Written(const QString& name, const char* format, QSize size) {
        const QString path = dir.filePath(name);
        QImageWriter writer(path, format);
        EXPECT_TRUE(writer.write(Gradients(size.width(), size.height())));
        return KavioFile::New(FolderItem(path));
    }
    static PictureViewerStatusRef Tab(const VifRef& vif) { return vif->Status()->GetStatus(); }
    static bool ShowsPicture(const VifRef& vif) {
        const EditablePictureRef img = Tab(vif)->Img();
        return img && Window(vif)->MView()->Image() == img->Picture(false);
    }
    // The width the view's picture takes on screen.
    static double ShownWidth(MivoImgViewEdit* view) { return view->ResizeScale() * double(view->Image()->Width()); }
};

TEST_F(StandInTest, ALargePictureShowsItsReductionThenThePictureInTheSamePlace) {
    const struct {
        const char* name;
        const char* format;
        QSize size;
    } cases[] = {{"photo.jpg", "jpeg", {3000, 2000}}, {"shot.png", "png", {2600, 1800}}};
    for (const auto& c : cases) {
        const KavioFileRef file = Written(QString::fromLatin1(c.name), c.format, c.size);
        const VifRef vif = PictureViewerInterface::New(file);
        MivoImgViewEdit* view = Window(vif)->MView();
        const double fit = std::min(double(view->width()) / c.size.width(), double(view->height()) / c.size.height());

        // At once: the stand-in, not the picture.
        ASSERT_TRUE(view->Image()) << c.name;
        ASSERT_FALSE(ShowsPicture(vif)) << c.name;
        const Picture standIn = view->Image();
        EXPECT_LT(standIn->Width(), c.size.width()) << c.name;
        EXPECT_GE(standIn->Width(), std::floor(fit * c.size.width())) << c.name << ": never enlarged on screen";
        const double first = ShownWidth(view);
        EXPECT_NEAR(first, fit * c.size.width(), 1.0) << c.name;
        EXPECT_EQ(view->ScrollX(), 0);
        const QString zoomShown = Window(vif)->LbScale()->text();
        EXPECT_NE(zoomShown, QStringLiteral("0%")) << c.name;

        ASSERT_TRUE(test::WaitUntil([&] { return ShowsPicture(vif); }, 20000)) << c.name;
        EXPECT_NEAR(ShownWidth(view), first, 1.0) << c.name << ": the swap moves nothing";
        EXPECT_NEAR(Tab(vif)->Scale, fit, 1e-9) << c.name;
        EXPECT_EQ(Window(vif)->LbScale()->text(), zoomShown) << c.name << ": the stand-in showed the zoom that fits";
        // The picture itself is what a plain read gives.
        const Picture read = PictureViewerMng::OpenPicture(file->GetFolderItem());
        EXPECT_EQ(view->Image()->Image(), read->Image()) << c.name;
        // And the stand-in showed the same picture.
        const QImage scaled = read->Image().scaled(standIn->Image().size(), Qt::IgnoreAspectRatio,
                                                   Qt::SmoothTransformation);
        EXPECT_LT(MeanDifference(standIn->Image(), scaled), 4.0) << c.name;
        vif->Close(false);
    }
}

TEST_F(StandInTest, ASmallPictureOrAZoomSetIsShownAtOnceWithoutAStandIn) {
    // Under the size worth two steps.
    const VifRef small = PictureViewerInterface::New(Written(QStringLiteral("small.jpg"), "jpeg", {2000, 1500}));
    EXPECT_TRUE(ShowsPicture(small));
    EXPECT_FALSE(ReadPictureStandIn(Tab(small)->File->GetFolderItem(), QSize(100, 100)).picture);
    // A zoom already set (a restored tab): the picture itself.
    const KavioFileRef big = Written(QStringLiteral("big.jpg"), "jpeg", {3000, 2000});
    const VifRef vif = PictureViewerInterface::New(nullptr);
    Tab(vif)->File = big;
    Tab(vif)->Scale = 0.5;
    vif->Redraw(true);
    EXPECT_TRUE(ShowsPicture(vif));
    EXPECT_DOUBLE_EQ(Window(vif)->MView()->ResizeScale(), 0.5);
}

TEST_F(StandInTest, ATabClosedWhileItsPictureIsReadGoesQuietly) {
    const KavioFileRef file = Written(QStringLiteral("photo.jpg"), "jpeg", {3000, 2000});
    std::weak_ptr<PictureViewerStatus> tab;
    {
        const VifRef vif = PictureViewerInterface::New(file);
        tab = Tab(vif);
        ASSERT_FALSE(ShowsPicture(vif));
        vif->Close(false);
    }
    // The read ends on the worker; its report comes back here, where the
    // tab's status is let go.
    EXPECT_TRUE(test::WaitUntil([&] { return tab.expired(); }, 20000));
}

} // namespace
} // namespace kavio::viewer_test
