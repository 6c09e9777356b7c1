#include "folderview/panels/SideFilePreview.h"

#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "core/threads/MivoCallback.h"
#include "folderview/panels/TSideBarFolderPreview.h"
#include "folderview/panels/TSideBarPreview.h"
#include "model/ModelBackground.h"
#include "picture/edit/MPicMng.h"
#include "picture/edit/PicEditServices.h"
#include "style/StyleSnapshot.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <algorithm>
#include <cmath>

namespace kavio {

namespace {

const QString kPreviewPackage = QStringLiteral("app.folderView.preview");
const QString kCellPackage = QStringLiteral("app.folderView.panel");

} // namespace

SideFilePreview::SideFilePreview(QWidget* parent) : QWidget(parent) {
    // The static initializer runs the registration once per process, however many previews are
    // made.
    static const bool registered = [] {
        MivoCallback::RegisterObjectType<PictureObject>();
        return true;
    }();
    (void)registered;
}

SideFilePreview::~SideFilePreview() {
    if (waiter_) waiter_->Stop();
}

int64_t SideFilePreview::IconSide(int64_t width, int64_t height) {
    // For 100 by 90, 90 / 16 = 5.6 is floored to 5 and gives 80. A smaller side of 200 gives 192,
    // capped to 128; one below 16 gives 0, raised to 16.
    const double side = std::floor(double(std::min(width, height)) * 0.0625) * 16;
    return int64_t(std::trunc(std::max(16.0, std::min(128.0, side))));
}

bool SideFilePreview::AcceptFile(const KavioFileRef&) {
    SetFile(nullptr);
    return true;
}

Picture SideFilePreview::Placeholder(const KavioFileRef& file) const {
    // At least 1 by 1, so that a control without a size still gets a picture to paint on.
    const int64_t w = std::max(1, width()), h = std::max(1, height());
    Picture picture = MPicMng::NewMPicture(w, h, 16, 1, 1);
    QPainter g(&picture->Image());
    StyleSnapshot::Take(kPreviewPackage).FillRect(g, 0, 0, w, h);
    if (!file) return picture;
    if (const Picture made = file->LastKnownPreview()) {
        PicEditServices::PaintPicture(&g, made, 1.0);
    } else {
        const int64_t s = IconSide(width(), height());
        file->PlotIcon(g, int(std::trunc((w - s) * 0.5)), int(std::trunc((h - s) * 0.5)), int(s), 0, 0);
    }
    return picture;
}

TaskRef SideFilePreview::MakeTask(const KavioFileRef& file) {
    // What the window knows of the item: the task asks the disk.
    const FolderItem item = file->LastKnownTrueItem();
    const StyleSnapshot style = StyleSnapshot::Take(kPreviewPackage);
    if (!file->LastKnownPermissions().folder) return std::make_shared<TSideBarPreview>(item, this, style);
    // The folder task takes a second snapshot because its sheet also draws grid cells, which have
    // their own look.
    return std::make_shared<TSideBarFolderPreview>(item, this, style, StyleSnapshot::Take(kCellPackage));
}

void SideFilePreview::SetFile(const KavioFileRef& file) {
    // Compared before target_ is overwritten below. Setting the same file object again asks for no
    // repaint here; SetImg does so when the new rendering arrives.
    const bool another = file != target_;
    ++serial_; // before the task is made: it carries the number
    currentImg_.reset();
    currentImg_ = Placeholder(file);
    showsPlaceholder_ = true;
    if (waiter_) {
        waiter_->Stop();
        waiter_.reset();
    }
    lastTask_.reset();
    rendered_ = FileIdentity();
    renderedKnown_ = false;
    // The window knows whether the file is there; its disk is asked by the
    // workers alone.
    if (file && file->LastKnownExists()) {
        // Until this answer arrives renderedKnown_ stays false and UpdateFolder does nothing,
        // having no identity to compare with.
        LookAtFile(file->LastKnownTrueItem(), [this](const FileIdentity& now) {
            rendered_ = now;
            renderedKnown_ = true;
        });
        const TaskRef task = MakeTask(file);
        lastTask_ = task;
        waiter_ = TaskWaitRun::Create(0.2, task, manager_ ? manager_ : ModelBackground::BackGround());
    }
    target_ = file;
    if (another) update();
}

void SideFilePreview::UpdateFolder() {
    // looking_ keeps UpdateFolder from starting a second look while one is under way, however
    // often the side bar updates.
    if (!target_ || !renderedKnown_ || !rendered_.exists || looking_) return;
    // A folder's sheet follows the window's own updates.
    if (target_->LastKnownPermissions().folder) return;
    looking_ = true;
    LookAtFile(target_->LastKnownTrueItem(), [this](const FileIdentity& now) {
        looking_ = false;
        ++looksAnswered_;
        if (!rendered_.SameAs(now)) SetFile(target_);
    });
}

void SideFilePreview::LookAtFile(const FolderItem& item, std::function<void(const FileIdentity&)> then) {
    QPointer<SideFilePreview> self(this);
    const qint64 serial = serial_;
    StartDetachedBackgroundThread("kavio-look", [self, item, serial, then = std::move(then)]() mutable {
        const FileIdentity now = item.IsNull() ? FileIdentity() : FileIdentity::Of(item);
        MainThreadCallbackExecutor::Post([self, serial, now, then = std::move(then)] {
            // The control may have been destroyed while the worker read the disk; self is tested
            // here, on the main thread, where widgets are destroyed.
            if (!self) return;
            if (self->serial_ != serial) {
                self->looking_ = false; // another file is shown: its own looks decide
                return;
            }
            then(now);
        });
    });
}

void SideFilePreview::SetImg(Picture picture) {
    currentImg_ = std::move(picture);
    showsPlaceholder_ = false;
    update();
}

void SideFilePreview::SetRendered(Picture picture, qint64 serial) {
    if (serial != serial_) return; // made for an item shown before
    SetImg(std::move(picture));
}

void SideFilePreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!showsPlaceholder_ || !currentImg_) return;
    currentImg_ = Placeholder(target_);
    update();
}

void SideFilePreview::paintEvent(QPaintEvent*) {
    if (!currentImg_) return;
    QPainter g(this);
    PicEditServices::PaintPicture(&g, currentImg_, 1.0);
}

} // namespace kavio
