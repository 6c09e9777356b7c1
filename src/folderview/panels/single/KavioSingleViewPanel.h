// KavioSingleViewPanel: what a folder tab shows in single view: the item at
// FirstNum of the panel's folder as a picture fitted to the panel (never
// enlarged), with a row of overlay buttons at its top right. It is driven by
// the folder window through KavioPanelBaseIF like the thumbnail grid, and
// lends itself to picture edits as their live-preview surface
// (MivoImgViewEdit).
//
// Showing an item (Redraw): a changed item (another object, a SetFolder
// since, or its file rewritten: modification time to the nanosecond, length
// or identity differ) first shows its grid cell drawn at 70 % of the panel as
// a placeholder, with the selection cleared, then the picture read by a
// TOpenImage task queued on the controller's task manager. Only the current
// loader's result counts: a replaced loader is cancelled and its late
// callback changes nothing. An unchanged item keeps its picture, selection,
// loader and zoom. The picture is fitted again only when the picture, the
// panel's size or the item changed, so a zoom made with the mouse stays.
// No item at FirstNum: an empty view, the loader cancelled. A file gone
// since: nothing is loaded.
//
// Buttons (left to right): Copy (a selection exists), Open (the item is a
// folder), Open in Edit Window (an image file), Back to List (always),
// previous (FirstNum > 1), next (FirstNum < Count). Clicks on buttons and
// keys act through the controller and the command hooks; a click on a
// button never starts a selection. Every key event the panel receives is
// accepted, used or not (the window forwards its keys to the panel).
//
// Threads: main thread only; the loader runs on a worker and reaches the
// panel through its finish callback on the main thread, holding the panel
// weakly. GetImage and GetSelectionRect may be called from any thread.
// Errors of the services called pass to the caller; a loader that fails
// leaves the placeholder.
#pragma once

#include "folderview/panels/KavioPanelBaseIF.h"
#include "folderview/panels/single/MivoImgViewButton.h"
#include "folderview/panels/single/MivoImgViewEdit.h"
#include "model/KavioFile.h"
#include "tasks/Task.h"

#include <QtCore/QSize>
#include <optional>

namespace kavio {

class KavioSingleViewPanel : public MivoImgViewEdit, public KavioPanelBaseIF {
    Q_OBJECT

public:
    // Which button a click hit; the order of the Buttons array.
    enum ButtonId { kCopy, kOpen, kOpenInEditWindow, kBackToList, kPrevious, kNext, kButtonCount };

    explicit KavioSingleViewPanel(QWidget* parent = nullptr);
    ~KavioSingleViewPanel() override;

    // --- KavioPanelBaseIF
    void ChangeSize(int64_t) override {}
    void ClosePanel() override {}
    int64_t Count() override;
    // The folder, or a new empty one (not kept, nothing logged).
    KavioFolderRef CrFolder() override;
    int64_t GetImgSize() override { return 0; }
    int64_t GetXCount() override { return 1; }
    int64_t GetYCount() override { return 1; }
    bool PostKeyEvent(const QString& key) override;
    // Shows the item at FirstNum (see above) and repaints. Also what the
    // view's own repaint requests run.
    void Redraw() override;
    // Forgets the shown item: the next Redraw shows the item anew.
    void SetFolder(const KavioFolderRef& folder) override;
    Coordinates::sRange ViewRange() override { return {firstNum_, 1}; }
    ViewerRef ViewerSelfInterface() override { return viewer_; }
    void SetViewerSelfInterface(const ViewerRef& viewer) override { viewer_ = viewer; }
    int64_t FirstNum() override { return firstNum_; }
    void SetFirstNum(int64_t num) override { firstNum_ = num; }
    QWidget* ViewObject() override { return this; }
    Picture GetPreview() override { return nullptr; }

    // Sets the pointing hand over a visible button, else the view's cursor.
    void UpdateCursor() override;

    // --- state, for the window and the tests
    const KavioFileRef& LastF() const { return lastF_; }
    const TaskRef& TLoader() const { return loader_; }
    MivoImgViewButtonLine& ToolButtons() { return toolButtons_; }
    // The button of that id.
    const MivoImgViewButtonRef& ButtonOf(ButtonId id) const { return toolButtons_.Buttons[size_t(id)]; }
    // Sets each button's visibility from the shown item, the selection and
    // the position in the folder (done before every paint of the buttons).
    void SetButtonVisible();

    // The finish callback of the loader (main thread).
    Q_INVOKABLE void OnImageLoaded();

protected:
    // A press: on a visible button, the button's action and true (the view
    // then does nothing with the press); elsewhere false.
    bool MouseDown(int64_t x, int64_t y) override;
    // The typed selection width ("w") or height ("h"); 0 leaves it.
    int64_t InputValue(const QString& kind, int64_t value) override;
    void PaintOver(QPainter& g) override;

    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // True when the button acted and the press is taken.
    bool ButtonClicked(ButtonId id);
    bool ClickOpen();
    bool ClickCopy();
    void BackToList();
    void MoveTo(int64_t num);
    bool CommandArrow(int key);
    bool CommandUpGoesBack();
    bool CommandDown() const;
    bool ShiftDown() const;
    void ShowChangedItem(const KavioFileRef& f);
    void MakePlaceholder(const KavioFileRef& f);
    void StartLoader(const KavioFileRef& f);
    void DropLoader();
    // Fits the picture when it, the panel's size or the item changed.
    void FitIfDue();

    KavioFileRef lastF_;
    KavioFolderRef folder_;
    int64_t firstNum_ = 0;
    ViewerRef viewer_;
    KavioFile::Signature lastSignature_;
    TaskRef loader_;
    MivoImgViewButtonLine toolButtons_;
    bool fitDue_ = false;
    QSize fittedSize_;
    // The modifiers of the key event being handled.
    std::optional<Qt::KeyboardModifiers> keyModifiers_;
};

} // namespace kavio
