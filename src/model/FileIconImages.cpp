/*
 * Supplies icon pictures: shipped files, drawn replacements for those that cannot be read, and a
 * file's own icon from the workspace. ShippedPicture is the common path for the first two, and the
 * not-found picture is built through it once and then reused.
 */
#include "model/FileIconImages.h"

#include "core/threads/MainThreadCallbackExecutor.h"
#include "platform/files/NSWorkSpace.h"
#include "runtime/DataPaths.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <algorithm>
#include <chrono>

namespace kavio {

namespace {

// Laid out for the 128 by 128 canvas of ShippedPicture: the sheet spans 22 to 106 across and 10 to
// 118 down, and the cross is centred on 64, 64.
void DrawPlaceholder(QPainter& p) {
    p.setPen(QPen(QColor(0x9a, 0x9a, 0x9a), 3));
    p.setBrush(QColor(0xf2, 0xf2, 0xf2));
    p.drawRoundedRect(QRectF(22, 10, 84, 108), 8, 8);
    p.setPen(QPen(QColor(0xc0, 0x39, 0x2b), 8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(44, 44, 84, 84);
    p.drawLine(84, 44, 44, 84);
}

} // namespace

Picture KavioFilePicNotFound() {
    static const Picture picture =
        PictureObject::FromImage(FileIconImages::ShippedPicture(QStringLiteral("KavioFilePicNotFound.png"), DrawPlaceholder));
    return picture;
}

void DrawPicNotFound(QPainter& g, const QRectF& target) {
    const Picture picture = KavioFilePicNotFound();
    const QImage& image = picture->Image();
    g.save();
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    // At most the top left 128 by 128 pixels are used and scaled to the target; a smaller picture
    // is used whole.
    g.drawImage(target, image, QRectF(0, 0, std::min(128, image.width()), std::min(128, image.height())));
    g.restore();
}

namespace FileIconImages {

QImage ReadShippedPicture(const QString& fileName) {
    return QImage(DataPaths::SharedDataPath(QStringLiteral("pictures/") + fileName));
}

QImage ShippedPicture(const QString& fileName, const std::function<void(QPainter&)>& draw, const QColor& background) {
    QImage image = ReadShippedPicture(fileName);
    if (!image.isNull()) return image;
    image = QImage(128, 128, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is filled before anything is drawn on it.
    image.fill(background);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return image;
}

QImage IconImage(const FolderItem& item, int edge, int timeoutMs) {
    // Without a QGuiApplication, as in a console program, the answer is a null image, the same as
    // for an edge below 1.
    if (edge < 1 || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return QImage();
    const CocoaLibMod::NSWorkSpace& workspace = CocoaLibMod::NSWorkSpace::sharedWorkspace();
    // What the icon is chosen by is asked here, on the caller's thread: the
    // main thread only draws it, and never waits for the item's disk.
    const CocoaLibMod::NSWorkSpace::IconFacts facts = workspace.iconFactsForFile(item);
    // A negative timeout counts as 0. When the call brings no result the caller gets a null image,
    // so callers must check for it.
    return MainThreadCallbackExecutor::Call<QImage>([&] { return workspace.iconImageFromFacts(facts, edge); },
                                                    std::chrono::milliseconds(std::max(0, timeoutMs)))
        .value_or(QImage());
}

} // namespace FileIconImages

} // namespace kavio
