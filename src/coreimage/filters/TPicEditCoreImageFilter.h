// TPicEditCoreImageFilter: the picture edit that applies one Core Image
// filter (a filter class, or the HSV chain) to a whole picture or to a
// rectangle of it, answering a new picture (NOTAttachParam): the picture it
// is given is never changed.
//
// Target view: the picture view that shows the picture being edited (the
// picture viewer's view, a folder window's single-picture panel). With one,
// the setting dialog previews into the view's overlay and the run edits the
// view's own picture within the view's selection; without one, the dialog
// opens its own preview window on the picture handed to the settings request
// and the run edits ParamP (else the picture it is given) within ParamR.
// The view is held by a guarded pointer: a run whose view was closed ends
// with the run's error (code 10000, no result).
//
// Settings request (main thread): the filter's setting dialog
// (ZbCoreImageSettingDialog); true when the user confirmed. The dialog writes
// its inputs into the task's own filter object, also on Cancel. No filter, or
// a filter without a dialog, answers false and shows nothing.
//
// Run (a task worker): with a target view its picture and selection are read
// on the main thread as the run starts. A rectangle wholly outside the
// picture answers the picture itself, unfiltered. A picture that shows
// transparency keeps it as the filter makes it (a filter of colour leaves
// each pixel's alpha as it was, a blur blurs it); an opaque one gets the
// result laid over itself. The render looks at the task's cancel flag
// between tiles; a cancelled run answers nullptr.
// Errors (a closed view, a view without picture, a partial edit without
// filter, a picture that cannot be made) end the run as PicEditTask says.
//
// Archive: tagged "class:TPicEditCoreImageFilter"; "ParamFilter" (the filter
// object, when set), "ParamR.x", "ParamR.y", "ParamR.w", "ParamR.h". Copy
// keeps the target view (the picture viewer's last action replays on the
// view); CopyForFile drops it, for a batch that runs one copy per file.
//
// Threads: constructors, settings, OnPreview, Copy and CopyForFile on the
// main thread; the fields are guarded by the task's mutex.
#pragma once

#include "core/geometry/Coordinates.h"
#include "coreimage/filters/ZbCIFilter.h"
#include "picture/edit/PicEditTask.h"

#include <QtCore/QPointer>
#include <mutex>

class QObject;

namespace kavio {

class MivoImgEditor;

class TPicEditCoreImageFilter : public PicEditTask, public NOTAttachParam {
public:
    static constexpr const char* kFullTypeName = "TPicEditCoreImageFilter";
    using sRect = Coordinates::sRect;

    // No filter: for a task rebuilt from its archive.
    TPicEditCoreImageFilter();
    explicit TPicEditCoreImageFilter(const ZbCoreImage::ZbCIFilterRef& filter);
    // The rectangle is the whole picture (all zero without one); no view.
    TPicEditCoreImageFilter(const Picture& picture, const ZbCoreImage::ZbCIFilterRef& filter);
    // No picture, rectangle (0, 0, 0, 0).
    TPicEditCoreImageFilter(MivoImgEditor* targetView, const ZbCoreImage::ZbCIFilterRef& filter);
    // The view, when given, must be a QObject (a widget) so that it can be
    // guarded; any other is not kept (logged).
    TPicEditCoreImageFilter(const Picture& picture, const ZbCoreImage::ZbCIFilterRef& filter, const sRect& rect,
                            MivoImgEditor* targetView);
    ~TPicEditCoreImageFilter() override;

    QString FullTypeName() const override { return QString::fromLatin1(kFullTypeName); }

    using PicEditTask::OpenSettingWindow;
    // The settings request without a picture.
    bool OpenSettingWindow();
    // Repaints the target view with the current preview overlay.
    void OnPreview();

    TaskRef Copy() const override;
    TaskRef CopyForFile() const override;

    Picture ParamP() const;
    sRect ParamR() const;
    ZbCoreImage::ZbCIFilterRef ParamFilter() const;
    // The target view while it lives; nullptr without one. Main thread.
    MivoImgEditor* ParamTargetView() const;
    // Whether the task was given a target view (alive or not).
    bool HasTargetView() const;

protected:
    Picture RunPictureTask(const Picture& picture) override;
    bool SettingRequested(const Picture& picture) override;
    // Without a target view the dialog shows at once, its preview window
    // "Loading..." until the picture comes.
    bool SettingRequestedWhileReading(const PictureLaterRef& picture) override;
    DictionaryRef ArchiveTask() const override;
    void InitTaskWithArchive(const DictionaryRef& settings) override;

private:
    // The view and its guard; the pointer is used only while the guard lives.
    struct TargetView {
        QPointer<QObject> guard;
        MivoImgEditor* view = nullptr;
    };
    struct Source {
        Picture picture;
        sRect area;
        bool fromView = false;
    };

    void SetFilter(const ZbCoreImage::ZbCIFilterRef& filter);
    void SetTargetView(const TargetView& target);
    // The picture and the area to edit as the run starts; raises for a
    // closed view or one without picture.
    Source ReadSource(const Picture& given) const;
    // The filter's result on `working` (the edit's own copy of the picture
    // or of its part) in a new picture of its size: over the copy for an
    // opaque picture, alone for one that shows transparency.
    Picture Filtered(const Picture& working, const ZbCoreImage::ZbCIFilterRef& filter);
    Picture FilterWhole(const Picture& source, const ZbCoreImage::ZbCIFilterRef& filter);
    Picture FilterPart(const Picture& source, const sRect& area, const ZbCoreImage::ZbCIFilterRef& filter);

    mutable std::mutex fieldMutex_; // guards the fields below
    Picture paramP_;
    sRect paramR_;
    ZbCoreImage::ZbCIFilterRef paramFilter_;
    TargetView target_; // the guard is touched on the main thread only
};

} // namespace kavio
