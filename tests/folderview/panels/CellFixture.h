// Fixture of the file-cell tests: a theme with distinct colours (and one
// with a picture frame), files whose preview, icon and name the test sets,
// and pixel probes.
#pragma once

#include "folderview/panels/KavioFileView.h"

#include "model/KavioFile.h"
#include "model/ModelTestUtil.h"
#include "style/KavioStyleMng.h"
#include "style/StyleTestSupport.h"
#include "support/Pixels.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <gtest/gtest.h>

#include <vector>

namespace kavio::test {

inline const QColor kSelect(255, 0, 0);
inline const QColor kLine(0, 0, 255);
inline const QColor kPickupSelect(0, 200, 0);
inline const QColor kFill(0xEE, 0xEE, 0xEE);

// A file whose pictures and name the test chooses; records the sizes of the
// previews made at once.
class FakeFile : public KavioFile {
public:
    explicit FakeFile(const FolderItem& item) : KavioFile(item) {}
    using KavioFile::IsPreviewLoaded;
    using KavioFile::Preview;

    Picture Preview(bool, bool, double) override { return preview; }
    Picture LastKnownPreview() const override { return preview; }
    Picture Preview(int width, int, bool) override {
        madeNow.push_back(width);
        return madeNowPicture;
    }
    bool IsPreviewLoaded() const override { return preview != nullptr; }
    bool IsPreviewLoaded(int width, int height, bool atLeast) const override {
        if (!preview) return false;
        if (atLeast) return preview->Width() >= width && preview->Height() >= height;
        return preview->Width() == width && preview->Height() == height;
    }
    Picture Icon(bool) override { return icon; }
    QString DisplayName() const override { return name; }
    QString LastKnownDisplayName() const override { return name; }
    void PlotIcon(QPainter& g, int x, int y, int width, int, int) override {
        plotted.push_back(QRect(x, y, width, width));
        g.fillRect(QRect(x, y, width, width), QColor(0, 160, 0));
    }

    Picture preview;
    Picture madeNowPicture;
    Picture icon = SolidPicture(8, 8, QColor(0, 160, 0));
    QString name = QStringLiteral("a.jpg");
    std::vector<int> madeNow;
    std::vector<QRect> plotted;
};

class CellFixture : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        KavioStyleMng::ResetForTesting();
        Theme("Plain", {});
    }
    void TearDown() override {
        KavioStyleMng::ResetForTesting();
        ModelFixture::TearDown();
    }

    // A theme with the test colours, text size 12, and the entries given.
    void Theme(const QString& name, QStringList entries) {
        entries << "app.folderView.panel.*selectColor=[&cFF0000]" << "app.folderView.panel.*lineColor=[&c0000FF]"
                << "app.folderView.panel.*fillColor=[&cEEEEEE]" << "app.folderView.panel.*textColor=[&c000000]"
                << "app.folderView.panel.*textSize=[12]"
                << "app.folderView.panel.pickup.*selectColor=[&c00C800]";
        themes.WriteStyle(name, entries);
        ASSERT_TRUE(KavioStyleMng::LoadStyle(themes.StyleFile(name)));
    }
    // A theme whose cells are framed: a grey frame showing the picture
    // through its whole square (or, with a border, through all but a border
    // of that many pixels of 50).
    void FramedTheme(const QString& name = QStringLiteral("Framed"), const QColor& colour = QColor(128, 128, 128),
                     int border = 0) {
        QImage frame(50, 50, QImage::Format_RGB32);
        frame.fill(colour);
        themes.WritePng(name + "/T/rgb.png", frame);
        themes.WritePng(name + "/T/shape.png", Mask(50, 50, [](int, int) { return true; }));
        themes.WritePng(name + "/T/window.png", Mask(50, 50, [border](int x, int y) {
                            return x >= border && y >= border && x < 50 - border && y < 50 - border;
                        }));
        themes.WriteDoc(name + "/T/template.ppref", "Class:ImageTemplate",
                        {"ImgFrameRGB=[rgb.png]", "ImgFrameMask=[shape.png]", "ImgPictureMask=[window.png]"});
        Theme(name, {"app.folderView.panel.*iconTemplate=[T]"});
    }

    std::shared_ptr<FakeFile> File(const QString& name = QStringLiteral("a.jpg")) {
        test::WriteAll(Path(name));
        return KavioFile::Make<FakeFile>(FolderItem(Path(name)));
    }
    std::shared_ptr<FakeFile> Folder(const QString& name = QStringLiteral("sub")) {
        QDir().mkpath(Path(name));
        return KavioFile::Make<FakeFile>(FolderItem(Path(name)));
    }

    // The cell drawn on a white canvas at 72 dpi, its corner at (x, y).
    static QImage Draw(KavioFileView& cell, KavioFile& file, int w, int h, bool loadNow = false, int x = 0,
                       int y = 0, int resolution = 72) {
        QImage canvas(x + w, y + h, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        QPainter g(&canvas);
        cell.PlotImgView(g, file, x, y, w, h, loadNow, resolution);
        return canvas;
    }
    // The cell's areas for a name, with the theme's font.
    static KavioFileView::Areas AreasOf(KavioFileView& cell, const QString& name) {
        return cell.GetAreas(StyleSnapshot::Take(QStringLiteral("app.folderView.panel")).textFont, name);
    }

    ThemeFolder themes;
};

inline QColor At(const QImage& image, int64_t x, int64_t y) { return image.pixelColor(int(x), int(y)); }

} // namespace kavio::test
