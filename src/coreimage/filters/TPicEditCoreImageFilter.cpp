/*
 * Runs one Core Image filter over a picture or a rectangle of it. A run goes from RunPictureTask
 * through ReadSource, which picks the picture and the area, to FilterWhole or FilterPart; both
 * hand Filtered a copy of the pixels. The settings request edits the same filter object that the
 * run later uses. fieldMutex_ guards the fields that the main thread and the worker share, and it
 * is released before calling a method that locks it again. ArchiveTask adds the filter and the
 * rectangle, but neither the picture nor the view.
 */
#include "coreimage/filters/TPicEditCoreImageFilter.h"

#include "core/archive/DictionaryServices.h"
#include "core/errors/ErrMng.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "coreimage/filters/FilterClasses.h"
#include "coreimage/filters/ZbCIFilterApplier.h"
#include "coreimage/filters/ZbCoreImageSettingDialog.h"
#include "folderview/panels/single/MivoImgEditor.h"
#include "messages/MC.h"
#include "platform/imaging/PictureFactory.h"
#include "runtime/RuntimeException.h"

#include <QtCore/QObject>
#include <QtGui/QPainter>

namespace kavio {

using ZbCoreImage::ZbCIFilter;
using ZbCoreImage::ZbCIFilterApplier;
using ZbCoreImage::ZbCIFilterRef;

namespace {

const QString kSender = QStringLiteral("TPicEditCoreImageFilter");
const QString kFilterKey = QStringLiteral("ParamFilter");
const QString kRectKeys[4] = {QStringLiteral("ParamR.x"), QStringLiteral("ParamR.y"), QStringLiteral("ParamR.w"),
                              QStringLiteral("ParamR.h")};

QString TaskNameFor(const ZbCIFilter& filter) { return MC::Act_ApplyFilter() + QStringLiteral(":") + filter.DisplayName; }

// A new 32-bit picture of the size holding the source's part `from` at
// (0, 0), alpha included (with the source's alpha channel), in one pass
// over the pixel pool.
Picture CopyOf(const Picture& source, const Coordinates::sRect& from) {
    using namespace CocoaLibMod;
    Picture out = imaging::NewPictureToFill(from.w, from.h, source->HasAlphaChannel());
    // The part in Core Image places (origin at the lower left).
    const QRectF part(double(from.x), double(source->Height() - from.y - from.h), double(from.w), double(from.h));
    // The part's y counts from the bottom: in a source 100 high, a `from` at y 20 with height 40
    // gives 100 - 20 - 40 = 40.
    CIContext::context()->RenderOver(CIImage::ImageWithZbPicture(source), part, out->Image(), QPoint(0, 0),
                                     {nullptr, 0u});
    return out;
}

// Runs `end` when the scope is left, also by an exception.
template <class F>
struct AtExit {
    F end;
    // `end` must not throw: the destructor is noexcept by default, so an exception leaving it
    // would terminate the program.
    ~AtExit() { end(); }
};
template <class F>
AtExit(F) -> AtExit<F>;

} // namespace

TPicEditCoreImageFilter::TPicEditCoreImageFilter() : TPicEditCoreImageFilter(ZbCIFilterRef()) {}

TPicEditCoreImageFilter::TPicEditCoreImageFilter(const ZbCIFilterRef& filter)
    : TPicEditCoreImageFilter(Picture(), filter) {}

// Without a picture the rectangle is all zero, which RunPictureTask takes as the whole of the
// picture it is given.
TPicEditCoreImageFilter::TPicEditCoreImageFilter(const Picture& picture, const ZbCIFilterRef& filter)
    : TPicEditCoreImageFilter(picture, filter,
                              picture ? sRect{0, 0, picture->Width(), picture->Height()} : sRect{}, nullptr) {}

TPicEditCoreImageFilter::TPicEditCoreImageFilter(MivoImgEditor* targetView, const ZbCIFilterRef& filter)
    : TPicEditCoreImageFilter(Picture(), filter, sRect{}, targetView) {}

TPicEditCoreImageFilter::TPicEditCoreImageFilter(const Picture& picture, const ZbCIFilterRef& filter,
                                                 const sRect& rect, MivoImgEditor* targetView)
    : paramP_(picture), paramR_(rect) {
    FilterClasses::RegisterClasses();
    // SetFilter reads the filter's display name, so a null filter must not reach it.
    if (filter) SetFilter(filter);
    if (targetView) {
        auto* object = dynamic_cast<QObject*>(targetView);
        if (object)
            target_ = {QPointer<QObject>(object), targetView};
        else
            ErrMng::LogError(kSender, QStringLiteral("Constructor: a target view that is no QObject is not kept."));
    }
}

TPicEditCoreImageFilter::~TPicEditCoreImageFilter() = default;

// Needs a non-null filter. The lock covers the field alone and is gone before the base class is
// called; the name is built from the argument, not from the guarded field.
void TPicEditCoreImageFilter::SetFilter(const ZbCIFilterRef& filter) {
    {
        std::lock_guard lock(fieldMutex_);
        paramFilter_ = filter;
    }
    SetTaskName(TaskNameFor(*filter));
}

void TPicEditCoreImageFilter::SetTargetView(const TargetView& target) {
    std::lock_guard lock(fieldMutex_);
    target_ = target;
}

Picture TPicEditCoreImageFilter::ParamP() const {
    std::lock_guard lock(fieldMutex_);
    return paramP_;
}

Coordinates::sRect TPicEditCoreImageFilter::ParamR() const {
    std::lock_guard lock(fieldMutex_);
    return paramR_;
}

ZbCIFilterRef TPicEditCoreImageFilter::ParamFilter() const {
    std::lock_guard lock(fieldMutex_);
    return paramFilter_;
}

MivoImgEditor* TPicEditCoreImageFilter::ParamTargetView() const {
    std::lock_guard lock(fieldMutex_);
    // The guard turns null when the view is destroyed, while the raw pointer keeps its old value;
    // the guard is therefore tested first.
    return target_.guard ? target_.view : nullptr;
}

bool TPicEditCoreImageFilter::HasTargetView() const {
    std::lock_guard lock(fieldMutex_);
    // Tests the raw pointer on purpose, so the answer stays true after the view has closed. True
    // here with a null ParamTargetView means "closed", which callers must tell apart from "never
    // had one".
    return target_.view != nullptr;
}

bool TPicEditCoreImageFilter::OpenSettingWindow() { return PicEditTask::OpenSettingWindow(nullptr); }

void TPicEditCoreImageFilter::OnPreview() {
    if (MivoImgEditor* view = ParamTargetView()) view->OnPreviewUpdate(false);
}

TaskRef TPicEditCoreImageFilter::Copy() const {
    TaskRef copy = CopyForFile();
    if (auto same = std::dynamic_pointer_cast<TPicEditCoreImageFilter>(copy)) {
        // The target is copied out and the lock released before the other task's mutex is taken,
        // so the two are not held together.
        std::unique_lock lock(fieldMutex_);
        const TargetView target = target_;
        lock.unlock();
        // A view already closed is carried over too: the copy then fails as this task would,
        // instead of falling back to a picture of its own.
        if (target.view) same->SetTargetView(target);
    }
    return copy;
}

TaskRef TPicEditCoreImageFilter::CopyForFile() const { return PicEditTask::Copy(); }

// ---------------------------------------------------------------- settings

bool TPicEditCoreImageFilter::SettingRequested(const Picture& picture) {
    // A picture already at hand is wrapped so that both kinds of request share one path.
    return SettingRequestedWhileReading(PictureLater::Now(picture));
}

bool TPicEditCoreImageFilter::SettingRequestedWhileReading(const PictureLaterRef& picture) {
    const ZbCIFilterRef filter = ParamFilter();
    if (!filter) return false;
    ZbCoreImageSettingDialog::DialogRef dialog = ZbCoreImageSettingDialog::NewDialogForFilter(filter);
    if (!dialog) return false;
    if (HasTargetView() && !ParamTargetView())
        throw NilObjectException(kSender + QStringLiteral(": the target view was closed"));
    MivoImgEditor* view = ParamTargetView();
    // The dialog is closed, and the view's overlay removed, however the
    // modal run ends.
    AtExit end{[&] {
        // The view may have been closed during the modal run, so it is looked up again before the
        // captured pointer is used.
        if (view && ParamTargetView() == view) view->OnPreviewEnd();
        dialog->close();
    }};
    ZbCoreImage::ZbCIFilterApplierRef answer;
    if (view) {
        const Picture in = view->GetPreviewSource();
        const Picture out = view->GetPreviewOut();
        // The callback holds the task weakly: it neither keeps the task alive nor does anything
        // once the task is gone.
        const std::weak_ptr<Object> weak = weak_from_this();
        auto callback = [weak] {
            if (auto self = std::dynamic_pointer_cast<TPicEditCoreImageFilter>(weak.lock())) self->OnPreview();
        };
        answer = dialog->ShowModalWithFilter(filter, in, out, callback, false);
    } else {
        answer = dialog->ShowModalWithFilterWhileReading(filter, picture);
    }
    return answer != nullptr;
}

// ---------------------------------------------------------------- run

TPicEditCoreImageFilter::Source TPicEditCoreImageFilter::ReadSource(const Picture& given) const {
    // Only a task that never had a view uses its own fields; one whose view has closed goes on to
    // the error below.
    if (!HasTargetView()) {
        std::lock_guard lock(fieldMutex_);
        return {paramP_ ? paramP_ : given, paramR_, false};
    }
    // The view belongs to the main thread: its picture and selection are
    // taken there, as they are now.
    struct Read {
        bool alive = false;
        Picture picture;
        sRect selection;
    };
    // fieldMutex_ must be free here: the worker waits for the main thread, where ParamTargetView
    // takes the same mutex, so holding it would deadlock. The view is checked inside the call
    // because it can close at any moment before that.
    const std::optional<Read> read = MainThreadCallbackExecutor::Call<Read>([this] {
        MivoImgEditor* view = ParamTargetView();
        if (!view) return Read{};
        return Read{true, view->GetImage(), view->GetSelectionRect()};
    });
    // An empty optional means the call was not carried out, unlike a Read with `alive` false,
    // which was carried out and found the view closed.
    if (!read) throw RuntimeException(kSender + QStringLiteral(": the application is quitting"));
    if (!read->alive) throw NilObjectException(kSender + QStringLiteral(": the target view was closed"));
    if (!read->picture) throw NilObjectException(kSender + QStringLiteral(": the target view shows no picture"));
    return {read->picture, read->selection, true};
}

Picture TPicEditCoreImageFilter::RunPictureTask(const Picture& picture) {
    const Source source = ReadSource(picture);
    if (!source.picture || IsCanceled()) return nullptr;
    const Picture& src = source.picture;
    const sRect whole{0, 0, src->Width(), src->Height()};
    sRect area = source.area;
    if (!source.fromView) {
        // A rectangle under 1 wide or high stands for the whole picture. Any other is cut to the
        // picture: {90, 70, 50, 50} on a 100 by 80 picture becomes {90, 70, 10, 10}.
        area = area.w >= 1 && area.h >= 1 ? Coordinates::sRectAnd(area, whole) : whole;
        // A rectangle beside the picture: nothing to edit.
        if (area.w < 1 || area.h < 1) return src;
    }
    SetTaskInfo(MC::FillMsg(MC::Msg_Doing_r(), MC::Act_ApplyFilter()));
    const ZbCIFilterRef filter = ParamFilter();
    // An empty area can still come from a view without a selection, and it means the whole
    // picture. For the task's own rectangle comparing sizes is enough: once cut to the picture,
    // one of full size can only start at (0, 0).
    const bool wholePicture = area.w < 1 || area.h < 1 || (area.w == whole.w && area.h == whole.h);
    Picture result = wholePicture ? FilterWhole(src, filter) : FilterPart(src, area, filter);
    // A cancel that arrives during the render drops the result, even a finished one.
    if (IsCanceled()) return nullptr;
    if (result) ReportFinished();
    return result;
}

Picture TPicEditCoreImageFilter::Filtered(const Picture& working, const ZbCIFilterRef& filter) {
    ZbCIFilterApplier applier(working, std::vector<ZbCIFilterRef>{filter});
    // The applier gets the address of the task's own flag, so a cancel set during the render is
    // seen there.
    applier.SetCancelFlag(&CancelFlag());
    // An opaque picture takes the result over itself, so that what the
    // filter leaves translucent (a blur's edges, where it reaches past the
    // picture) shows the picture as it was. One that shows transparency
    // takes the result alone: its alpha is the filter's (a filter of colour
    // keeps it as it was, a blur blurs it), not laid over itself again.
    if (imaging::ShowsTransparency(working)) return applier.ExecuteFilter(Picture(), true);
    return applier.ExecuteFilterOnto(working, true);
}

Picture TPicEditCoreImageFilter::FilterWhole(const Picture& source, const ZbCIFilterRef& filter) {
    return Filtered(CopyOf(source, {0, 0, source->Width(), source->Height()}), filter);
}

// The filter sees only the area's pixels, so nothing outside the area flows into the result, and
// relative points are fractions of the area. A relative centre of (0.5, 0.5) in the area {50, 30,
// 200, 100} lies at (150, 80) in the picture.
Picture TPicEditCoreImageFilter::FilterPart(const Picture& source, const sRect& area, const ZbCIFilterRef& filter) {
    const Picture full = CopyOf(source, {0, 0, source->Width(), source->Height()});
    const Picture filtered = Filtered(CopyOf(source, area), filter);
    if (!filtered) throw NilObjectException(kSender + QStringLiteral(": the filter gave no picture"));
    // The area takes the filtered pixels, transparency included.
    QPainter p(&full->Image());
    // Source mode replaces pixels instead of blending them. With the default mode, a
    // half-transparent result over an opaque pixel would come out opaque.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPointF(double(area.x), double(area.y)), filtered->Image());
    return full;
}

// ---------------------------------------------------------------- archive

DictionaryRef TPicEditCoreImageFilter::ArchiveTask() const {
    DictionaryRef d = DictionaryServices::CreateSignedDict(*this);
    std::lock_guard lock(fieldMutex_);
    // Without a filter the key is left out, and restoring then leaves the filter field untouched.
    if (paramFilter_) d->SetValue(kFilterKey, Variant(ObjectRef(paramFilter_)));
    const int64_t values[4] = {paramR_.x, paramR_.y, paramR_.w, paramR_.h};
    for (int i = 0; i < 4; ++i) d->SetValue(kRectKeys[i], Variant(values[i]));
    return d;
}

void TPicEditCoreImageFilter::InitTaskWithArchive(const DictionaryRef& settings) {
    if (!DictionaryServices::CheckSignedDict(settings, *this)) {
        ErrMng::LogError(kSender, QStringLiteral("InitTaskWithArchive: Invalid archive dict. fail to init."));
        return;
    }
    if (settings->HasKey(kFilterKey)) {
        const Variant value = settings->Value(kFilterKey);
        // SetFilter locks fieldMutex_ itself, and the mutex is not recursive, so this has to come
        // before the lock below. It also renews the task name to match the restored filter.
        if (auto filter = value.IsObject() ? value.ObjectAs<ZbCIFilter>() : nullptr) SetFilter(filter);
    }
    // A missing key counts as 0, so an archive without a rectangle gives {0, 0, 0, 0}, the whole
    // picture. The values are gathered first and stored together under one lock.
    int64_t values[4];
    for (int i = 0; i < 4; ++i)
        values[i] = DictionaryServices::GetValue(settings, kRectKeys[i], Variant(int64_t(0))).IntegerValue();
    std::lock_guard lock(fieldMutex_);
    paramR_ = {values[0], values[1], values[2], values[3]};
}

} // namespace kavio
