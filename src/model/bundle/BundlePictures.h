// The pictures and cursors shipped with the program, each reached through one
// accessor named after it. A picture is read from data/pictures on its first
// successful use and kept for the life of the process: every call answers the
// same object (draw from it, never on it). While its file is missing or
// unreadable an accessor answers nil, caches nothing and tries again on the
// next call. A masked picture takes its transparency from its mask picture
// (black opaque, white transparent: alpha = 255 - the mask's grey), drawn
// unscaled at the top left; pixels outside the mask stay opaque, and a
// missing mask leaves the picture opaque. The mask's own accessor answers the
// plain grey picture.
//
// The three placeholder pictures that always answer a picture
// (KavioFilePicNotFound, KavioFilePicComputer, KavioFilePicSearch) live with
// the model code that draws their stand-ins.
//
// Any thread: a slot's first load is guarded, so concurrent first callers get
// nil or one complete picture. Cursors are never set: their accessors answer
// nullptr, which leaves a control's standard pointer. Nothing here raises.
#pragma once

#include "runtime/Picture.h"

#include <QtGui/QCursor>
#include <memory>
#include <mutex>

namespace kavio {

// One cached picture of the bundle.
class BundlePicture {
public:
    // `mask`: the slot of the picture's mask, for a masked picture.
    explicit BundlePicture(const char* fileName, BundlePicture* mask = nullptr);
    BundlePicture(const BundlePicture&) = delete;
    BundlePicture& operator=(const BundlePicture&) = delete;

    // The cached picture; read (and combined with its mask) now when the
    // slot is empty; nil while the file cannot be read.
    Picture Get();

private:
    const char* fileName_;
    BundlePicture* mask_;
    std::mutex mutex_;
    Picture picture_;
};

// A picture with its mask applied: alpha = 255 - the mask's grey where the
// mask has pixels. A null mask leaves the picture opaque.
QImage ApplyPictureMask(const QImage& picture, const QImage& mask);

Picture KavioFilePicTrashE();
Picture KavioFilePicTrashEMask();
Picture KavioFilePicTrashF();
Picture KavioFilePicTrashFMask();
Picture PicLock();
Picture PicUnLock();
Picture RenamerUI_ImgInfo();
Picture RenamerUI_ImgInfoMask();
Picture RenamerUI_ImgWarn();
Picture RenamerUI_ImgWarnMask();
Picture RenamerUI_ImgStop();
Picture RenamerUI_ImgStopMask();
Picture RenamerUI_ImgOk();
Picture RenamerUI_ImgOkMask();
Picture RenamerUI_ImgInfo16();
Picture RenamerUI_ImgInfo16Mask();
Picture RenamerUI_ImgWarn16();
Picture RenamerUI_ImgWarn16Mask();
Picture RenamerUI_ImgStop16();
Picture RenamerUI_ImgStop16Mask();
Picture RenamerUI_ImgOK16();
Picture RenamerUI_ImgOK16Mask();
Picture PicLBRowImg();
// The program's own icon, 128 x 128 with transparent corners.
Picture KavioAppIcon();
Picture PicButtonBack();
Picture PicButtonPrev();
Picture PicButtonUp();
Picture PicButtonSingle();
Picture PicButtonSingle2();
Picture PicButtonMulti();
Picture PicButtonMulti2();
Picture kavio5about();
Picture PicAbout();

// Mouse cursors of the side separator (hand, grabbing) and the picture
// view's selection: never set, always nullptr.
std::shared_ptr<QCursor> HandCURS();
std::shared_ptr<QCursor> GravCURS();
std::shared_ptr<QCursor> CrossCURS();

} // namespace kavio
