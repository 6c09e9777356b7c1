// ImplicitInstance<W>: the one window of a class that the program keeps at a
// time. Get answers the open window of class W or, when none is open, makes
// one (with the given maker, or W's default constructor); closing the window
// deletes it (Qt::WA_DeleteOnClose), so the next Get starts again from the
// window's initial values. Open answers the open window or nullptr. The
// caller shows the window it got, which brings an open one to the front.
//
// Main thread only: windows are made, read and closed there. The including
// file includes W's own header (a QWidget).
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QtGlobal>

namespace kavio {

template <class W>
class ImplicitInstance {
public:
    static W* Open() {
        // Qt takes the attribute off a window it closed and will delete: such
        // a window counts as gone already.
        if (Slot() && !Slot()->testAttribute(Qt::WA_DeleteOnClose)) Slot() = nullptr;
        return Slot().data();
    }

    template <class Make>
    static W* Get(Make make) {
        if (!Open()) {
            W* window = make();
            window->setAttribute(Qt::WA_DeleteOnClose);
            Slot() = window;
        }
        return Slot().data();
    }
    static W* Get() {
        return Get([] { return new W(); });
    }

private:
    static QPointer<W>& Slot() {
        static QPointer<W> slot;
        return slot;
    }
};

} // namespace kavio
