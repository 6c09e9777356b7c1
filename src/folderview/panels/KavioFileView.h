// KavioFileView: the drawn cell of one file or folder in the thumbnail grid
// and wherever a file is shown as a grid cell: its size for a picture size,
// the hit areas of its picture and its name, the drawing of picture, frame,
// name and label in the look of the theme, and a cached picture of the whole
// cell. Every KavioFile makes its own cell on first use (KavioFile::FileView,
// once RegisterFactory has run) and keeps it; the cell holds no reference to
// its file, which is passed to every operation that needs it.
//
// Layout: ImgSize (S) is the side of the square picture area in points. With
// S <= 48 the name stands beside the picture (Position 1), else below it
// (Position 0). MinWidth, MinHeight and PlotImgView set Position; the area
// and hit-test operations use the value the last of them left.
//
// Threads: sized, hit-tested, drawn and rendered on the main thread, which
// reads the theme; the one exception is a cell private to a worker task,
// drawn with the PlotImgView overload that takes a style snapshot made on
// the main thread. Update and ReleaseImg may run on any thread (preview
// loaders, KavioFile): they only set atomic flags, and the cached picture is
// dropped by the main thread at its next request.
//
// Failures: GetImgView logs "Err@ImgView" under "KFView" and answers nullptr;
// the other operations pass failures (the picture factory's refusal) on.
#pragma once

#include "model/KavioFile.h"
#include "model/KavioFileViewBase.h"
#include "folderview/panels/VirtualControl.h"
#include "runtime/Picture.h"
#include "style/KavioStyleGraphics.h"
#include "style/StyleSnapshot.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtGui/QGlyphRun>
#include <atomic>
#include <cstdint>
#include <memory>

class QFont;
class QPainter;

namespace kavio {

class KavioFileView;
using KavioFileViewPtr = std::shared_ptr<KavioFileView>;

class KavioFileView : public KavioFileViewBase, public VirtualControl {
public:
    KavioFileView();

    // Makes KavioFile::FileView hand out KavioFileView cells (start-up).
    static void RegisterFactory();
    // The file's cell as a KavioFileView; nullptr when the factory is not ours.
    static KavioFileViewPtr Of(KavioFile& file);

    // 0: picture with its name; 1: picture alone, centred.
    int64_t ViewType = 0;

    int64_t MinWidth();
    int64_t MinHeight();
    int64_t MaxImgSize();
    // Points in cell coordinates, edges included.
    bool IsPointSelectable(int64_t x, int64_t y);
    bool IsPointNameEdit(int64_t x, int64_t y);

    // Draws the cell for `file` with its top-left corner at (x, y). loadNow
    // makes the preview at once at the needed pixel size; without it only a
    // loaded preview of at least that size is used, else the icon.
    // `resolution` is the target's dots per inch (72 x its scale factor).
    void PlotImgView(QPainter& g, KavioFile& file, int64_t x, int64_t y, int64_t width, int64_t height,
                     bool loadNow, int64_t resolution);
    // The same with the style values given (any thread, on a private cell).
    void PlotImgView(QPainter& g, KavioFile& file, int64_t x, int64_t y, int64_t width, int64_t height,
                     bool loadNow, int64_t resolution, const StyleSnapshot& style);

    // The cell rendered into a picture of (width x scale) by (height x scale)
    // pixels, kept and handed out again until the cell is marked changed,
    // the file's selection differs or the pixel size does. nullptr for a
    // null file or a size below 1 pixel (the kept picture stays).
    Picture GetImgView(const KavioFileRef& file, int64_t width, int64_t height, double scale);
    Picture GetImgView(const KavioFileRef& file) { return GetImgView(file, Width, Height, 2.0); }

    // The drawing object of the cell's look ("app.folderView.panel", or
    // ".pickup" in the pick-up look).
    KavioStyleGraphics& StyleGraphics();

    // Any thread: the next request draws the cached picture anew
    // (ReleaseImg also drops it).
    void ReleaseImg() override;

    // The kept picture (main thread); nullptr when none.
    Picture BG();
    bool LastIsSelected() const { return lastIsSelected_; }
    int64_t Position() const { return position_; }

    // The picture area and the name area in cell coordinates.
    struct Areas {
        int64_t ix = 0, iy = 0, iw = 0, ih = 0;
        int64_t tx = 0, ty = 0, tw = 0, th = 0;
    };
    // Measured with `font` for `name`, with the stored Position.
    Areas GetAreas(const QFont& font, const QString& name) const;

    // The values of the cell's look, for the PlotImgView of a private cell on
    // a worker (main thread).
    const StyleSnapshot& CurrentStyle();

private:
    void SetPositionFromSize();
    Areas AreasFor(double textHeight, double textWidth) const;
    int64_t TextSize();
    Picture ChoosePicture(KavioFile& file, const FolderItem& item, int px, bool loadNow);
    Picture Placeholder(KavioFile& file, int px);
    void DrawPicture(QPainter& g, const Picture& picture, const Areas& a, const StyleSnapshot& style);
    void DrawFrame(QPainter& g, const Areas& a, bool selected, const StyleSnapshot& style);
    void DrawName(QPainter& g, const QString& name, const Areas& a, bool selected, const StyleSnapshot& style);
    void DrawNameLine(QPainter& g, const QString& name, const QFont& font, const Areas& a, int64_t baseline);
    bool HitArea(int64_t x, int64_t y, int spaces, bool withPicture);

    Picture bg_;
    std::atomic<bool> released_{false};
    bool lastIsSelected_ = false;
    int64_t position_ = 0;
    std::unique_ptr<KavioStyleGraphics> sg_;
    std::unique_ptr<KavioStyleGraphics> sgPickup_;
    // The style values of the look last drawn, and the theme they are of.
    StyleSnapshot snapshot_;
    KavioStyleGraphics* snapshotOf_ = nullptr;
    QString snapshotTheme_;
    uint64_t snapshotSerial_ = 0;
    // The icon placeholder, kept until its size or icon changes.
    Picture placeholder_;
    // The name as last laid out: shaped glyphs and where they go, kept while
    // the name, font and width stay the same.
    struct NameLayout {
        QString name;
        QFont font;
        int64_t width = -1;
        double offset = 0; // from the area's left edge
        double ascent = 0;
        QList<QGlyphRun> runs;
    } nameLayout_;
    // The name's measures as last drawn, kept with the name and font.
    struct Measured {
        QString name;
        QFont font;
        double height = 0, width = 0;
    } measured_;
    Picture placeholderIcon_;
};

} // namespace kavio
