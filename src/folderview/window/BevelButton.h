// BevelButton: the folder window's picture buttons: icon only, no frame, never
// taking keyboard focus. A push button raises Action on a click; a sticky one
// (SetSticky) toggles its pressed state first and then raises Action. Open is
// raised once, the first time the button is shown.
//
// Main thread only; nothing raises.
#pragma once

#include "runtime/Picture.h"

#include <QtWidgets/QToolButton>

namespace kavio {

class BevelButton : public QToolButton {
    Q_OBJECT
public:
    explicit BevelButton(QWidget* parent = nullptr);

    // Sticky buttons stay pressed after a click (QToolButton's checkable).
    void SetSticky(bool sticky) { setCheckable(sticky); }
    bool Value() const { return isChecked(); }
    void SetValue(bool pressed) { setChecked(pressed); }

    // The icon from a picture; nil clears it.
    void SetIcon(const Picture& picture);
    // The picture last given (nil for none).
    const Picture& IconPicture() const { return picture_; }

Q_SIGNALS:
    void Open();
    void Action();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Picture picture_;
    bool opened_ = false;
};

} // namespace kavio
