// ZbCoreImageSettingDialog: the base of the Core Image filters' modal setting
// dialogs. It chooses the dialog for a filter, runs it modally with a live
// preview and hands back the applier holding the edited filter (OK) or
// nothing (Cancel, Escape, the close box).
//
// The dialogs themselves (one per filter class: sliders mapped to the
// filter's inputs, a preview check box, OK and a Cancel button captioned with
// MC::Cancel) belong to a higher layer, which registers a factory per dialog
// class name at start-up (RegisterDialogClass). NewDialogForFilter tests the
// filter against the fixed table of filter classes, in order, each test true
// for the class and its subclasses, and makes the registered dialog of the
// first match; no match, or no dialog registered for it, gives nullptr.
//
// A subclass: lays out its controls; overrides UpdateFilter to write its
// controls into the filter (cast to its class); calls RequestPreview (or
// UpdatePreview, at once) when a control changes while its preview box is
// ticked; its OK writes the controls into the filter (RaiseUpdateFilter:
// also moves made with the preview off reach the edit), calls
// SetAnswer(true) and hides the dialog, its Cancel only hides it. Hiding
// ends the modal run. On showing, the first push button captioned with
// MC::Cancel becomes the cancel button, which Escape clicks.
//
// The preview: the filter's result on the input picture, scaled by
// PreviewScale, shown in the output picture; then the caller's preview
// callback runs and the dialog's own preview window, if it opened one,
// repaints. It is computed off the main thread (PreviewWorker): each request
// renders a preview copy of the filter (PreviewCopy.h; below a scale of 1
// its lengths scaled alike) over the input reduced once by PreviewScale
// (area averaging, made by the first request's computation), so a step
// costs what the preview's size costs, not the photo's; the filter itself
// keeps the dialog's values. Meanwhile the output picture keeps the last
// finished preview (at first nothing: it is cleared when the run starts, so
// the picture under it shows); a request made while one renders stops that
// one, whose result is never shown. A filter that cannot be copied is
// rendered here, at full size and scaled, at once. Without an output picture
// the dialog opens that window when asked to, else shows no preview. Closing
// the dialog closes its preview window. The window manager keeps the dialog
// above its preview window (the dialog is transient for the preview, the
// preview for the dialog's own parent window): a click on the preview never
// hides the modal dialog. Should the window manager minimise either of them
// while the dialog runs, both come back at once, as every modal window and
// the windows it belongs to do (ModalWindows): the preview is in the
// dialog's chain.
//
// RequestPreview asks for a preview once the events waiting now are handled
// (a zero-delay timer): control changes that arrive in one go make one
// request with the values they leave. The end of the modal run drops every
// preview not yet shown and stops the one under way.
//
// Main thread only (the previews' computations run on the dialog's preview
// worker and touch only their own copies). Nothing is caught here except
// the preview callback's errors and the failures of a preview's computation
// (logged; the last preview stays): errors of the applier's set-up, the
// filter or a subclass reach the caller. The dialog owns its preview window
// (a child) and its preview worker, and holds the applier, the pictures and
// the callback; the filter is shared with the caller.
#pragma once

#include "coreimage/filters/WinCIFilterPreview.h"
#include "coreimage/filters/ZbCIFilter.h"
#include "coreimage/filters/ZbCIFilterApplier.h"
#include "runtime/Picture.h"
#include "runtime/PictureLater.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>
#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace kavio {

class PreviewWorker;

class ZbCoreImageSettingDialog : public QDialog {
    Q_OBJECT

public:
    using DialogRef = std::unique_ptr<ZbCoreImageSettingDialog>;
    using Factory = std::function<DialogRef()>;

    // One row of the dialog table: the filter class (by full type name), its
    // test (the class and its subclasses) and the dialog class name.
    struct TableRow {
        QString filterClass;
        std::function<bool(const ZbCoreImage::ZbCIFilter&)> matches;
        QString dialogClass;
    };
    // The table in the order NewDialogForFilter tests it.
    static const std::vector<TableRow>& DialogTable();

    // Registers (or, with an empty factory, removes) the dialog of that class
    // name. Main thread.
    static void RegisterDialogClass(const QString& dialogClass, Factory factory);
    // A new dialog for the filter; nullptr for nullptr, a class without a
    // dialog (the affine transform, the plain chain) or one whose dialog is
    // not registered (logged).
    static DialogRef NewDialogForFilter(const ZbCoreImage::ZbCIFilterRef& filter);

    ~ZbCoreImageSettingDialog() override;

    // Runs the dialog modally over the filter: the applier when the user
    // confirmed, nullptr otherwise. `in` is the picture the preview is made
    // from, `out` the one it is drawn into (nullptr: none, or the dialog's own
    // window when openPreviewWindow), previewCallback runs after each preview.
    // The dialog is left hidden, not closed: the caller closes it.
    ZbCoreImage::ZbCIFilterApplierRef ShowModalWithFilter(const ZbCoreImage::ZbCIFilterRef& filter,
                                                          const Picture& in, const Picture& out,
                                                          std::function<void()> previewCallback,
                                                          bool openPreviewWindow);
    // The same with the dialog's own preview window over a picture still
    // being read: the dialog shows at once and takes the user's answer, its
    // preview window "Loading..." until the picture comes, then previewing it
    // as ShowModalWithFilter does; one that comes as nil closes the window
    // (no preview, as for no picture).
    ZbCoreImage::ZbCIFilterApplierRef ShowModalWithFilterWhileReading(const ZbCoreImage::ZbCIFilterRef& filter,
                                                                      const PictureLaterRef& in);

    float PreviewScale() const { return previewScale_; }
    bool IsOk() const { return isOk_; }
    const Picture& PreviewOut() const { return previewOut_; }
    WinCIFilterPreview* PreviewBox() const { return previewBox_; }
    // The button Escape clicks; nullptr until shown, or when none has the caption.
    QPushButton* CancelButton() const { return cancelButton_; }
    // A preview asked for and not yet shown (or dropped).
    bool PreviewPending() const;

protected:
    explicit ZbCoreImageSettingDialog(QWidget* parent = nullptr);

    // Raised once by ShowModalWithFilter, before the first preview.
    virtual void Init(const ZbCoreImage::ZbCIFilterRef& filter) { (void)filter; }
    // Writes the controls into the filter (the applier's first filter).
    virtual void UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) { (void)filter; }

    // Writes the controls into the filter and asks for the preview of the
    // current values; nothing before ShowModalWithFilter has set up, or
    // without input or output picture.
    void UpdatePreview();
    // UpdatePreview once the events waiting now are handled; requests made
    // before then make that one request.
    void RequestPreview();
    // UpdateFilter on the filter being edited, without rendering; nothing
    // before ShowModalWithFilter.
    void RaiseUpdateFilter();
    void SetAnswer(bool ok) { isOk_ = ok; }

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Opens the preview window for the picture; the picture to draw into.
    Picture OpenPreviewOutput(const Picture& picture);
    // The run's set-up before its input picture is known.
    void Begin(const ZbCoreImage::ZbCIFilterRef& filter, const Picture& out, std::function<void()> previewCallback);
    // The preview's input: its scale and ground, the output cleared.
    void TakeInput(const Picture& in);
    // The modal run and its end.
    ZbCoreImage::ZbCIFilterApplierRef RunModal();
    // The preview window closed, the dialog back to its own window.
    void DropPreviewBox();
    void StackAbovePreview();
    void ChooseCancelButton();
    // Hands the preview of the filter as it stands to the worker; false for
    // a filter that cannot be copied.
    bool RequestRender();
    // The filter rendered here at full size and scaled into the output.
    void RenderHere();
    // The output picture holds a new preview: the callback, the window.
    void PreviewShown();

    ZbCoreImage::ZbCIFilterApplierRef filterApp_;
    float previewScale_ = 1.0f;
    std::function<void()> previewCb_;
    bool isOk_ = false;
    Picture previewIn_;
    Picture previewOut_;
    // What each preview is laid over (premultiplied): nothing, so that the
    // picture shown under it fills a blur's translucent edges as the edit
    // will; white for an input that shows transparency, which the edit
    // keeps, and which views show over white: the picture as it was must
    // not show through.
    uint32_t previewGround_ = 0;
    bool isInitted_ = false;
    QPointer<WinCIFilterPreview> previewBox_;
    QPointer<QPushButton> cancelButton_;
    QTimer* previewTimer_ = nullptr; // child
    // The worker's side of the previews (the input, reduced once, and the
    // applier over it); used by the worker's computations only.
    struct Renderer;
    std::shared_ptr<Renderer> renderer_;
    std::unique_ptr<PreviewWorker> previewWorker_;
};

} // namespace kavio
