// KSWindowContext: the context of scripts run as "Window". Besides every
// global function it reads and sets the frame, title, background colour and
// full-screen state of one of the program's windows, and closes, refreshes,
// focuses or shows it.
//
// The target is picked by its place in the window list (WindowList: 0 the
// front window, then front to back) or by its native handle (winId); the
// constructor picks the front window, whatever kind it is. An index outside
// the list gives no target. The target is held weakly (QPointer): a window
// closed and destroyed meanwhile reads as none. Without a target the readers
// give 0, the empty text, False or the colour 0, and the setters and actions
// do nothing.
//
// Left, Top, Width and Height are the window's client area in desktop
// coordinates (Qt's geometry). Frame is Qt's window type number; MacWindowPtr
// the winId.
//
// Threads: the functions of this class are user-interface functions: off the
// main thread they raise UnsupportedOperationException, which ends the run. Close closes the window
// as its close button does; a window that ends with its closing goes by
// deleteLater, so the script may close the window it runs from.
#pragma once

#include "runtime/Variant.h"
#include "scripting/KavioScriptGlobalContext.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace kavio {

class KSWindowContext : public KavioScriptGlobalContext {
public:
    KSWindowContext();
    QString FullTypeName() const override { return QStringLiteral("KSWindowContext"); }
    static const script::HostClass& ScriptClass();

    virtual Color BackColor();
    virtual bool FullScreen();
    virtual void SetFullScreen(bool on);
    virtual int64_t Width();
    virtual int64_t Height();
    virtual int64_t Left();
    virtual int64_t Top();
    virtual void SetLeft(int64_t value);
    virtual void SetTop(int64_t value);
    virtual void SetWidth(int64_t value);
    virtual void SetHeight(int64_t value);
    virtual int64_t MacWindowPtr();
    virtual QString Title();
    virtual void SetTitle(const QString& title);
    virtual int64_t Frame();
    virtual int64_t Window_Count();
    virtual void Window_SelectAtIndex(int64_t index);
    virtual void Close();
    virtual void Refresh();
    virtual void SetFocus();
    virtual void Show();
    virtual bool CloseBox();
    virtual void Constructor();
    virtual void SetBackColor(Color color);
    virtual void Window_SelectByMacWindowPtr(int64_t handle);

    // The window the functions act on; nullptr for none.
    QWidget* TargetWindow() const { return Target; }

protected:
    QPointer<QWidget> Target;

private:
    // The target on the main thread; nullptr for none. Raises off it.
    QWidget* Live(const char* function) const;
};

} // namespace kavio
