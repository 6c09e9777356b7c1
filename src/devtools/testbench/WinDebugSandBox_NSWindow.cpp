/*
 * Builds a bench window whose buttons carry integers between two text fields and the window's own
 * native window: level and style mask can each be read into a field or set from it, and a fifth
 * button clears the background. The native wrapper is made during the first paint, and the button
 * actions fetch it through RequireCocoaWin, which throws until then. After a clear, an update
 * request brings the window's own circle back through paintEvent.
 */
#include "devtools/testbench/WinDebugSandBox_NSWindow.h"

#include "devtools/testbench/BenchFieldNumber.h"
#include "devtools/testbench/PlatformBenchSupport.h"
#include "messages/MC.h"
#include "runtime/ImplicitInstance.h"
#include "runtime/PlainText.h"
#include "runtime/RuntimeException.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace kavio {

WinDebugSandBox_NSWindow* WinDebugSandBox_NSWindow::Shared() {
    return ImplicitInstance<WinDebugSandBox_NSWindow>::Get();
}
WinDebugSandBox_NSWindow* WinDebugSandBox_NSWindow::Instance() {
    return ImplicitInstance<WinDebugSandBox_NSWindow>::Open();
}

WinDebugSandBox_NSWindow::WinDebugSandBox_NSWindow() {
    platformbench::SetUpBenchWindow(this, MC::DefaultFileName(), 600, 400);
    auto field = [this](const char* name, int x, int y) {
        auto* f = new QLineEdit(this);
        f->setObjectName(QString::fromLatin1(name));
        f->setGeometry(x, y, 80, 22);
        return f;
    };
    auto label = [this](const QString& text, int x, int y) {
        auto* l = PlainText::NewLabel(text, this);
        l->setGeometry(x, y, 100, 20);
        l->setAutoFillBackground(true);
    };
    // The action is kept as a member pointer and called on this window at each click, so one
    // helper wires up all five buttons. With the window as context object, the connection ends
    // when the window does.
    auto button = [this](const QString& caption, const char* name, int x, int y, int w,
                         void (WinDebugSandBox_NSWindow::*action)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, y, w, 20);
        connect(b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
    };
    tfLevel_ = field("TFLevel", 162, 135);
    label(QStringLiteral("level"), 81, 138);
    button(QStringLiteral("Get"), "PushButton1", 269, 138, 80, &WinDebugSandBox_NSWindow::PushButton1_Action);
    button(QStringLiteral("Set"), "PushButton2", 358, 138, 80, &WinDebugSandBox_NSWindow::PushButton2_Action);
    label(QStringLiteral("styleMask"), 82, 170);
    button(QStringLiteral("Set"), "PushButton3", 358, 170, 80, &WinDebugSandBox_NSWindow::PushButton3_Action);
    button(QStringLiteral("Get"), "PushButton4", 269, 170, 80, &WinDebugSandBox_NSWindow::PushButton4_Action);
    tfStyle_ = field("TFStyle", 162, 167);
    button(QStringLiteral("Set ClearColor"), "PushButton5", 269, 201, 169,
           &WinDebugSandBox_NSWindow::PushButton5_Action);
    auto* canvas = new platformbench::BenchCanvas(this);
    canvas->setObjectName(QStringLiteral("Canvas1"));
    canvas->setGeometry(61, 221, 181, 132);
    // Transparent: only its circle covers the window.
    canvas->setAutoFillBackground(false);
    // The circle is placed in the canvas's own coordinates: with the canvas at 61,221 it starts at
    // 71,231 in the window, clear of the window's circle, which ends at 110,110.
    canvas->SetPainter([](QPainter& g, int, int) {
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(0xFF, 0xAA, 0x99));
        g.drawEllipse(10, 10, 100, 100);
    });
}

void WinDebugSandBox_NSWindow::paintEvent(QPaintEvent*) {
    // Made once and kept for later paints; replacing it each time would invalidate the pointer
    // CocoaWin hands out.
    if (!cocoaWin_) cocoaWin_ = std::make_unique<CocoaLibMod::NSWindow>(static_cast<QWidget*>(this));
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0x99, 0xAA, 0xFF));
    g.drawEllipse(10, 10, 100, 100);
}

CocoaLibMod::NSWindow& WinDebugSandBox_NSWindow::RequireCocoaWin() const {
    // Throwing here lets the callers use the returned reference without a null check of their own.
    if (!cocoaWin_) throw NilObjectException(QStringLiteral("the window has not painted yet: no native window"));
    return *cocoaWin_;
}

void WinDebugSandBox_NSWindow::PushButton1_Action() {
    // The level is fetched before setText runs, so the field keeps its text when there is no
    // native window.
    tfLevel_->setText(QString::number(RequireCocoaWin().level()));
}

void WinDebugSandBox_NSWindow::PushButton2_Action() {
    // Taken before the field is read, so a missing native window is reported whatever the text
    // holds.
    CocoaLibMod::NSWindow& win = RequireCocoaWin();
    win.setLevel(testbench::BenchFieldInteger(tfLevel_->text()));
}

void WinDebugSandBox_NSWindow::PushButton4_Action() {
    tfStyle_->setText(QString::number(RequireCocoaWin().styleMask()));
}

void WinDebugSandBox_NSWindow::PushButton3_Action() {
    CocoaLibMod::NSWindow& win = RequireCocoaWin();
    // The conversion to 32 unsigned bits wraps modulo 2^32: a result of -1 from the field becomes
    // 4294967295, every bit set.
    win.setStyleMask(uint32_t(testbench::BenchFieldInteger(tfStyle_->text())));
}

void WinDebugSandBox_NSWindow::PushButton5_Action() {
    CocoaLibMod::NSWindow& win = RequireCocoaWin();
    win.setBackgroundColor(CocoaLibMod::NSColor::clearColor());
    // In Cocoa a clear background lets what lies behind show through only if the window is also
    // marked not opaque, so the two calls belong together.
    win.setOpaque(false);
    update();
}

} // namespace kavio
