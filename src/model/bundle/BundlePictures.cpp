/*
 * Reads shipped pictures on first use and keeps them, some combined with a mask. The macros
 * generate the accessors: each call goes to a BundlePicture held in a function's static, whose Get
 * reads the file, asks the mask's slot for its picture, has ApplyPictureMask merge the two and
 * stores the result. Locks are taken from a masked slot to its mask, and a mask's slot has no mask
 * of its own, so two threads cannot end up waiting for each other.
 */
#include "model/bundle/BundlePictures.h"

#include "model/FileIconImages.h"

#include <algorithm>

namespace kavio {

// Both pointers are kept as given, neither copied nor owned: the name and the mask's slot must
// outlive this one. The macros pass string literals and function statics.
BundlePicture::BundlePicture(const char* fileName, BundlePicture* mask) : fileName_(fileName), mask_(mask) {}

Picture BundlePicture::Get() {
    // Held through reading and masking, so a second caller waits and, once the read has succeeded,
    // gets the finished picture without reading the file again.
    std::lock_guard lock(mutex_);
    if (picture_) return picture_;
    QImage image = FileIconImages::ReadShippedPicture(QString::fromUtf8(fileName_));
    if (image.isNull()) return nullptr;
    if (mask_) {
        const Picture mask = mask_->Get();
        // A mask that cannot be read is passed on as a null image, and the opaque result is then
        // cached like any other.
        image = ApplyPictureMask(image, mask ? mask->Image() : QImage());
    }
    picture_ = PictureObject::FromImage(std::move(image));
    return picture_;
}

QImage ApplyPictureMask(const QImage& picture, const QImage& mask) {
    // The picture on white, as a picture without transparency of its own.
    QImage out(picture.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; the fill sets them, and white shows wherever the
    // picture is transparent.
    out.fill(Qt::white);
    {
        // The block ends the painter before the rows of out are written or out is returned.
        QPainter p(&out);
        p.drawImage(0, 0, picture);
    }
    if (mask.isNull()) return out;
    // One byte per pixel, so levels[x] is the grey of column x.
    const QImage grey = mask.convertToFormat(QImage::Format_Grayscale8);
    // Only the area both images share is masked, which also keeps both row pointers in bounds.
    // With a 32 x 32 picture and a 16 x 16 mask, the top left 16 x 16 pixels take their alpha from
    // the mask and the rest keep 255.
    const int width = std::min(out.width(), grey.width());
    const int height = std::min(out.height(), grey.height());
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const uchar* levels = grey.constScanLine(y);
        // Grey 0 gives alpha 255, grey 64 gives 191 and grey 255 gives 0. The format is not
        // premultiplied, so the colours are written back unscaled.
        for (int x = 0; x < width; ++x) row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), 255 - levels[x]);
    }
    return out;
}

// The static is made on the first call, and only once even when several threads call together, as
// C++ guarantees for function statics.
#define KAVIO_BUNDLE_PICTURE(name, file)                                                                           \
    Picture name() {                                                                                               \
        static BundlePicture slot(file);                                                                           \
        return slot.Get();                                                                                         \
    }

// A masked picture shares its mask's slot with the mask's own accessor.
#define KAVIO_MASKED_BUNDLE_PICTURE(name, file, maskName, maskFile)                                                \
    namespace {                                                                                                    \
    BundlePicture& name##MaskSlot() {                                                                              \
        static BundlePicture slot(maskFile);                                                                       \
        return slot;                                                                                               \
    }                                                                                                              \
    }                                                                                                              \
    Picture maskName() { return name##MaskSlot().Get(); }                                                          \
    Picture name() {                                                                                               \
        static BundlePicture slot(file, &name##MaskSlot());                                                        \
        return slot.Get();                                                                                         \
    }

// Accessor and file names need not match: RenamerUI_ImgWarn reads warn.png. KavioFilePicTrashE
// applies no mask here; it and KavioFilePicTrashEMask are separate plain pictures, each with its
// own slot.
KAVIO_BUNDLE_PICTURE(KavioFilePicTrashE, "KavioFilePicTrashE.png")
KAVIO_BUNDLE_PICTURE(KavioFilePicTrashEMask, "KavioFilePicTrashEMask.png")
KAVIO_BUNDLE_PICTURE(KavioFilePicTrashF, "KavioFilePicTrashF.png")
KAVIO_BUNDLE_PICTURE(KavioFilePicTrashFMask, "KavioFilePicTrashFMask.png")
KAVIO_BUNDLE_PICTURE(PicLock, " PicLock.png")
KAVIO_BUNDLE_PICTURE(PicUnLock, " PicUnLock.png")
KAVIO_MASKED_BUNDLE_PICTURE(RenamerUI_ImgInfo, "RenamerUI_ImgInfo.png", RenamerUI_ImgInfoMask,
                            "RenamerUI_ImgInfoMask.png")
KAVIO_MASKED_BUNDLE_PICTURE(RenamerUI_ImgWarn, "warn.png", RenamerUI_ImgWarnMask, "warn_mask.png")
KAVIO_MASKED_BUNDLE_PICTURE(RenamerUI_ImgStop, "stop.png", RenamerUI_ImgStopMask, "stop_mask.png")
KAVIO_MASKED_BUNDLE_PICTURE(RenamerUI_ImgOk, "ok.png", RenamerUI_ImgOkMask, "ok_mask.png")
KAVIO_MASKED_BUNDLE_PICTURE(RenamerUI_ImgInfo16, "RenamerUI_ImgInfo16.png", RenamerUI_ImgInfo16Mask,
                            "RenamerUI_ImgInfo16Mask.png")
KAVIO_MASKED_BUNDLE_PICTURE(RenamerUI_ImgWarn16, "RenamerUI_ImgWarn16.png", RenamerUI_ImgWarn16Mask,
                            "RenamerUI_ImgWarn16Mask.png")
KAVIO_MASKED_BUNDLE_PICTURE(RenamerUI_ImgStop16, "RenamerUI_ImgStop16.png", RenamerUI_ImgStop16Mask,
                            "RenamerUI_ImgStop16Mask.png")
KAVIO_MASKED_BUNDLE_PICTURE(RenamerUI_ImgOK16, "RenamerUI_ImgOK16.png", RenamerUI_ImgOK16Mask,
                            "RenamerUI_ImgOK16Mask.png")
KAVIO_BUNDLE_PICTURE(PicLBRowImg, "PicLBRowImg.png")
KAVIO_BUNDLE_PICTURE(KavioAppIcon, "KavioAppIcon.png")
KAVIO_BUNDLE_PICTURE(PicButtonBack, "PicButtonBack.png")
KAVIO_BUNDLE_PICTURE(PicButtonPrev, "PicButtonPrev.png")
KAVIO_BUNDLE_PICTURE(PicButtonUp, "PicButtonUp.png")
KAVIO_BUNDLE_PICTURE(PicButtonSingle, "PicButtonSingle.png")
KAVIO_BUNDLE_PICTURE(PicButtonSingle2, "PicButtonSingle2.png")
KAVIO_BUNDLE_PICTURE(PicButtonMulti, "PicButtonMulti.png")
KAVIO_BUNDLE_PICTURE(PicButtonMulti2, "PicButtonMulti2.png")
KAVIO_BUNDLE_PICTURE(kavio5about, "kavio5about")
KAVIO_BUNDLE_PICTURE(PicAbout, "PicAbout")

#undef KAVIO_BUNDLE_PICTURE
#undef KAVIO_MASKED_BUNDLE_PICTURE

std::shared_ptr<QCursor> HandCURS() { return nullptr; }
std::shared_ptr<QCursor> GravCURS() { return nullptr; }
std::shared_ptr<QCursor> CrossCURS() { return nullptr; }

} // namespace kavio
