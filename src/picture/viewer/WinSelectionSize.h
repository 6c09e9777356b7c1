// WinSelectionSize: the selection-size dialog, a window-modal sheet over a
// picture window in which the user types the selection of the picture view
// as four pixel numbers: left, top, width and height.
//
// While it is open every edit of a field and every focus change between the
// fields moves the view's selection at once (clipped to the picture), and
// the label beside the field being edited shows the range that field may
// take given the other three as typed ("px (0 - 630)"; the maximum goes
// negative once the others pass the picture's edge). OK applies the typed
// rectangle clipped to the picture (nothing left of it: no selection);
// Cancel, Escape or any other end writes back the selection the view had
// when the dialog opened, exactly as it was. Every selection written goes
// through MivoImgView::SelectRect, so the view's SelChanged carries it into
// the tab's status.
//
// Fields take an optional sign and up to seven digits (pictures open up to
// 1,048,576 pixels a side); an empty field reads 0.
//
// One dialog per request: ShowModalWithin runs it once and closes it.
//
// Main thread only. Nothing is caught.
#pragma once

#include "core/geometry/Coordinates.h"
#include "runtime/DialogRunner.h"

#include <QtCore/QPointer>
#include <QtWidgets/QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kavio {

class MivoImgView;

class WinSelectionSize : public QDialog {
    Q_OBJECT

public:
    explicit WinSelectionSize(QWidget* parent = nullptr);
    ~WinSelectionSize() override;

    // Width and height of the view's picture: every rectangle written into
    // the view is clipped to them.
    Coordinates::sSize maxSize;
    // The view's selection when the dialog opened, as stored.
    Coordinates::sRect initialRect;
    bool isOkSelected = false;
    // The view edited, while the dialog is shown.
    QPointer<MivoImgView> PreviewView;

    QPushButton* PBOk() const { return pbOk_; }
    QPushButton* PBCancel() const { return pbCancel_; }
    QLineEdit* TFLeft() const { return tfLeft_; }
    QLineEdit* TFTop() const { return tfTop_; }
    QLineEdit* TFWidth() const { return tfWidth_; }
    QLineEdit* TFHeight() const { return tfHeight_; }
    QLabel* LbPxLeft() const { return lbPxLeft_; }
    QLabel* LbPxTop() const { return lbPxTop_; }
    QLabel* LbPxWidth() const { return lbPxWidth_; }
    QLabel* LbPxHeight() const { return lbPxHeight_; }

    // Runs the dialog modally over parent for the view's selection, the
    // field of member (a Coordinates::RectMember; others: left) focused with
    // its text selected, then applies the outcome to the view (see above).
    // Nothing for a view without a picture.
    void ShowModalWithin(QWidget* parent, MivoImgView* view, int64_t member);
    // The range labels for the member's field, and the preview.
    void UpdatePxRange(int64_t member);
    // The rectangle as typed, unclipped.
    Coordinates::sRect CurrentValue() const;
    void PBOk_Action();
    void PBCancel_Action();

    // What runs the modal show (tests drive the dialog in it and end it
    // with PBOk_Action or PBCancel_Action); empty restores exec().
    using ModalHook = DialogRunner<WinSelectionSize, void, WinSelectionSize&>;
    using ModalRunner = ModalHook::Runner;
    using ScopedModalRunner = ModalHook::Scoped;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void PlaceControls();
    QLineEdit* FieldOf(int64_t member) const;

    QPushButton* pbOk_ = nullptr;
    QPushButton* pbCancel_ = nullptr;
    QLineEdit* tfLeft_ = nullptr;
    QLineEdit* tfTop_ = nullptr;
    QLineEdit* tfWidth_ = nullptr;
    QLineEdit* tfHeight_ = nullptr;
    QLabel* captions_[4] = {};
    QLabel* lbPxLeft_ = nullptr;
    QLabel* lbPxTop_ = nullptr;
    QLabel* lbPxWidth_ = nullptr;
    QLabel* lbPxHeight_ = nullptr;
};

} // namespace kavio
