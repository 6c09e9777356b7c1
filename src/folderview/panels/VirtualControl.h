// VirtualControl: a lightweight rectangle drawn by its owner (no native
// control): its place and size in the owner's coordinates, and entry points
// for mouse, open, close and paint that hand each call to a hook a subclass
// may override; a hook not overridden does nothing (MouseDown answers False).
//
// Main thread only, like its owner's painting and mouse handling.
#pragma once

#include <cstdint>

class QPainter;

namespace kavio {

class VirtualControl {
public:
    virtual ~VirtualControl() = default;

    int64_t Left = 0;
    int64_t Top = 0;
    int64_t Width = 0;
    int64_t Height = 0;

    virtual bool MDown(int64_t x, int64_t y) { return MouseDown(x, y); }
    virtual void MDrag(int64_t x, int64_t y) { MouseDrag(x, y); }
    virtual void MUp(int64_t x, int64_t y) { MouseUp(x, y); }
    virtual void ObjOpen() { Open(); }
    virtual void ObjClose() { Close(); }
    virtual void MEnter() { MouseEnter(); }
    virtual void MExit() { MouseExit(); }
    virtual void MMove(int64_t x, int64_t y) { MouseMove(x, y); }
    virtual void MDoubleClick(int64_t, int64_t) {}
    virtual void Redraw(QPainter& g) { Paint(g); }

protected:
    virtual bool MouseDown(int64_t, int64_t) { return false; }
    virtual void MouseDrag(int64_t, int64_t) {}
    virtual void MouseMove(int64_t, int64_t) {}
    virtual void MouseUp(int64_t, int64_t) {}
    virtual void MouseEnter() {}
    virtual void MouseExit() {}
    virtual void Open() {}
    virtual void Close() {}
    virtual void Paint(QPainter&) {}
};

} // namespace kavio
