/*
 * Lets a script read and change one of the program's windows. The selecting functions and
 * Constructor store a window from WindowList in Target, a weak pointer; the other functions fetch
 * it again through Live at each call, which checks the thread first and gives nullptr once the
 * window is destroyed. Each of them must therefore handle a missing window before touching it.
 */
#include "scripting/KSWindowContext.h"

#include "runtime/script/HostBinding.h"
#include "widgets/windows/WindowList.h"

#include <QtCore/QThread>
#include <QtGui/QPalette>
#include <algorithm>

namespace kavio {

using script::HostClass;
using script::HostClassBuilder;

KSWindowContext::KSWindowContext() = default;

const HostClass& KSWindowContext::ScriptClass() {
    using C = KSWindowContext;
    // Assign binds a setter to the name its reader has, so a script can both read Left and assign
    // to it. SetTop and SetWidth are registered twice, as functions under their own names and as
    // assignments to Top and Width.
    static const auto c = HostClassBuilder<C>(QStringLiteral("KSWindowContext"), &KavioScriptGlobalContext::ScriptClass())
                              .Method<&C::BackColor>(QStringLiteral("BackColor"))
                              .Method<&C::FullScreen>(QStringLiteral("FullScreen"))
                              .Assign<&C::SetFullScreen>(QStringLiteral("FullScreen"))
                              .Method<&C::Width>(QStringLiteral("Width"))
                              .Method<&C::Height>(QStringLiteral("Height"))
                              .Method<&C::Left>(QStringLiteral("Left"))
                              .Method<&C::Top>(QStringLiteral("Top"))
                              .Assign<&C::SetLeft>(QStringLiteral("Left"))
                              .Method<&C::SetTop>(QStringLiteral("SetTop"))
                              .Method<&C::SetWidth>(QStringLiteral("SetWidth"))
                              .Assign<&C::SetHeight>(QStringLiteral("Height"))
                              .Method<&C::MacWindowPtr>(QStringLiteral("MacWindowPtr"))
                              .Method<&C::Title>(QStringLiteral("Title"))
                              .Assign<&C::SetTitle>(QStringLiteral("Title"))
                              .Method<&C::Frame>(QStringLiteral("Frame"))
                              .Method<&C::Window_Count>(QStringLiteral("Window_Count"))
                              .Method<&C::Window_SelectAtIndex>(QStringLiteral("Window_SelectAtIndex"))
                              .Method<&C::Close>(QStringLiteral("Close"))
                              .Method<&C::Refresh>(QStringLiteral("Refresh"))
                              .Method<&C::SetFocus>(QStringLiteral("SetFocus"))
                              .Method<&C::Show>(QStringLiteral("Show"))
                              .Method<&C::CloseBox>(QStringLiteral("CloseBox"))
                              .Method<&C::Constructor>(QStringLiteral("Constructor"))
                              .Assign<&C::SetBackColor>(QStringLiteral("BackColor"))
                              .Assign<&C::SetWidth>(QStringLiteral("Width"))
                              .Assign<&C::SetTop>(QStringLiteral("Top"))
                              .Method<&C::Window_SelectByMacWindowPtr>(QStringLiteral("Window_SelectByMacWindowPtr"))
                              .Build();
    return *c;
}

QWidget* KSWindowContext::Live(const char* function) const {
    RequireMainThread(function);
    return Target.data();
}

Color KSWindowContext::BackColor() {
    QWidget* w = Live("BackColor");
    return w ? Color::FromQColor(w->palette().color(QPalette::Window)) : Color{};
}

void KSWindowContext::SetBackColor(Color color) {
    // Setters pass Live the property's name rather than their own, since that is the name the
    // exception text shows.
    QWidget* w = Live("BackColor");
    if (!w) return;
    // The palette is copied, changed in its Window role alone and set again, so the window's other
    // colours stay. BackColor reads the same role.
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, color.ToQColor());
    w->setPalette(palette);
    // Has Qt fill the widget with the palette's background before its paint event runs.
    w->setAutoFillBackground(true);
}

bool KSWindowContext::FullScreen() {
    QWidget* w = Live("FullScreen");
    return w && w->isFullScreen();
}

void KSWindowContext::SetFullScreen(bool on) {
    QWidget* w = Live("FullScreen");
    // Nothing happens when the state already fits. Without this, assigning False to a maximised
    // window would reach showNormal and shrink it.
    if (!w || w->isFullScreen() == on) return;
    if (on) {
        w->showFullScreen();
    } else {
        w->showNormal();
    }
}

int64_t KSWindowContext::Width() {
    QWidget* w = Live("Width");
    return w ? w->width() : 0;
}

int64_t KSWindowContext::Height() {
    QWidget* w = Live("Height");
    return w ? w->height() : 0;
}

int64_t KSWindowContext::Left() {
    QWidget* w = Live("Left");
    return w ? w->geometry().x() : 0;
}

int64_t KSWindowContext::Top() {
    QWidget* w = Live("Top");
    return w ? w->geometry().y() : 0;
}

namespace {
// Qt's measures are ints: a script's value is clamped to them.
int WindowMeasure(int64_t value) { return int(std::clamp<int64_t>(value, -1000000, 1000000)); }
} // namespace

void KSWindowContext::SetLeft(int64_t value) {
    QWidget* w = Live("Left");
    if (!w) return;
    // moveLeft shifts the whole rectangle, where QRect::setLeft would move one edge and change the
    // width: a window at 100 and 400 wide, sent to 250, stays 400 wide. Clamping comes before the
    // narrowing to int: 5000000000 becomes 1000000, where a bare cast would give 705032704.
    QRect frame = w->geometry();
    frame.moveLeft(WindowMeasure(value));
    w->setGeometry(frame);
}

void KSWindowContext::SetTop(int64_t value) {
    QWidget* w = Live("Top");
    if (!w) return;
    QRect frame = w->geometry();
    frame.moveTop(WindowMeasure(value));
    w->setGeometry(frame);
}

void KSWindowContext::SetWidth(int64_t value) {
    QWidget* w = Live("Width");
    // resize keeps the result within the window's own minimum and maximum size, so a width of 10
    // asked of a KSGraphicsTestWindow ends as 64.
    if (w) w->resize(WindowMeasure(value), w->height());
}

void KSWindowContext::SetHeight(int64_t value) {
    QWidget* w = Live("Height");
    if (w) w->resize(w->width(), WindowMeasure(value));
}

int64_t KSWindowContext::MacWindowPtr() {
    QWidget* w = Live("MacWindowPtr");
    // winId makes a native handle if the window has none yet. Once read here, the handle can be
    // found by Window_SelectByMacWindowPtr, which looks only at handles that exist.
    return w ? int64_t(w->winId()) : 0;
}

QString KSWindowContext::Title() {
    QWidget* w = Live("Title");
    return w ? w->windowTitle() : QString();
}

void KSWindowContext::SetTitle(const QString& title) {
    QWidget* w = Live("Title");
    if (w) w->setWindowTitle(title);
}

int64_t KSWindowContext::Frame() {
    QWidget* w = Live("Frame");
    // The type bits of the window flags as a number: 1 for a plain Qt::Window, 3 for a Qt::Dialog,
    // 11 for a Qt::Tool.
    return w ? int64_t(w->windowType()) : 0;
}

bool KSWindowContext::CloseBox() {
    QWidget* w = Live("CloseBox");
    if (!w) return false;
    const Qt::WindowFlags flags = w->windowFlags();
    // Without customised hints a window has the platform's buttons.
    return !flags.testFlag(Qt::CustomizeWindowHint) || flags.testFlag(Qt::WindowCloseButtonHint);
}

int64_t KSWindowContext::Window_Count() {
    RequireMainThread("Window_Count");
    return WindowList::FrontToBack().size();
}

void KSWindowContext::Window_SelectAtIndex(int64_t index) {
    RequireMainThread("Window_SelectAtIndex");
    const QList<QWidget*> windows = WindowList::FrontToBack();
    Target = index >= 0 && index < windows.size() ? windows[index] : nullptr;
}

void KSWindowContext::Window_SelectByMacWindowPtr(int64_t handle) {
    RequireMainThread("Window_SelectByMacWindowPtr");
    // Cleared before the search, so an unknown handle leaves no target instead of the earlier one.
    // The handle 0 finds nothing, as windows without a native handle are passed over.
    Target = nullptr;
    const int64_t count = Window_Count();
    for (int64_t i = 0; i < count; ++i) {
        // The list is fetched anew at each step while the count stays that of the start, so the
        // size check below is what keeps the index inside a list that has become shorter.
        const QList<QWidget*> windows = WindowList::FrontToBack();
        if (i >= windows.size()) break;
        // Only windows that have a native handle already are compared: asking
        // another would make one.
        QWidget* w = windows[i];
        if (w->internalWinId() != 0 && int64_t(w->internalWinId()) == handle) {
            Target = w;
            return;
        }
        QThread::yieldCurrentThread();
    }
}

void KSWindowContext::Close() {
    QWidget* w = Live("Close");
    if (!w) return;
    // The window may be gone after this call, so w is not used again. A window can also refuse to
    // close; either way the target becomes the one now first in the list, or none if the list is
    // empty.
    w->close();
    Window_SelectAtIndex(0);
}

// The whole window: its controls as well.
void KSWindowContext::Refresh() {
    QWidget* w = Live("Refresh");
    if (!w) return;
    // update only queues a repaint, so the new drawing appears when the event loop next runs.
    // findChildren goes down through all levels, not just the direct children.
    w->update();
    for (QWidget* child : w->findChildren<QWidget*>()) child->update();
}

void KSWindowContext::SetFocus() {
    QWidget* w = Live("SetFocus");
    if (!w) return;
    // Activation comes first because Qt gives a widget the keyboard focus only while its window is
    // the active one.
    w->activateWindow();
    w->setFocus();
}

void KSWindowContext::Show() {
    QWidget* w = Live("Show");
    if (!w) return;
    w->show();
    // show alone leaves a window that is already visible where it is in the stack; raise brings it
    // to the top.
    w->raise();
}

void KSWindowContext::Constructor() { Window_SelectAtIndex(0); }

} // namespace kavio
