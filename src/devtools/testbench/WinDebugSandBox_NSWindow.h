// WinDebugSandBox_NSWindow: reads and sets its own window's level and style
// mask as plain integers and can make its background clear; a circle painted
// by the window and one painted by a canvas show what stays visible. One
// window at a time (Shared).
#pragma once

#include "platform/cocoa/NSWindow.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>
#include <memory>

namespace kavio {

class WinDebugSandBox_NSWindow : public QWidget {
    Q_OBJECT
public:
    static WinDebugSandBox_NSWindow* Shared();
    static WinDebugSandBox_NSWindow* Instance();

    WinDebugSandBox_NSWindow();

    // Level row "Get" and "Set", style-mask row "Get" and "Set", "Set
    // ClearColor". Each raises NilObjectException before the window's
    // first paint (its native window is taken then).
    void PushButton1_Action();
    void PushButton2_Action();
    void PushButton4_Action();
    void PushButton3_Action();
    void PushButton5_Action();

    QLineEdit* TFLevel() const { return tfLevel_; }
    QLineEdit* TFStyle() const { return tfStyle_; }
    CocoaLibMod::NSWindow* CocoaWin() const { return cocoaWin_.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CocoaLibMod::NSWindow& RequireCocoaWin() const;

    QLineEdit* tfLevel_ = nullptr;
    QLineEdit* tfStyle_ = nullptr;
    std::unique_ptr<CocoaLibMod::NSWindow> cocoaWin_;
};

} // namespace kavio
