// KeyState: which keys are held at this moment, for code that asks in the
// middle of a mouse press, a drop or a menu pass rather than in a key event
// ("is the space bar down?", "is Alt down?"). Qt answers this for the
// modifiers only (QGuiApplication::queryKeyboardModifiers); every other key
// is followed by the application-wide tracker below.
//
// Keys are Qt key codes (Qt::Key_Space). Command is Ctrl and Option is Alt;
// window managers often take Alt with a click, so code that offers an Option
// click may also accept Shift (OptionOrShiftDown).
//
// Collaborators receive a KeyState by constructor or setter and default to
// SystemKeyState(); tests hand in a ScriptedKeyState.
//
// Threads: SystemKeyState(), Modifiers() of the system tracker and the
// tracker's bookkeeping run on the main thread (Qt's keyboard query and event
// filter live there). IsKeyDown may be called from any thread. A
// ScriptedKeyState may be read and set from any thread.
#pragma once

#include <Qt>
#include <memory>
#include <mutex>
#include <set>

namespace kavio {

class KeyState {
public:
    virtual ~KeyState() = default;

    // True while the key (a Qt::Key) is held. Only presses that reached one of
    // the program's windows are seen; every key counts as released once the
    // program loses the keyboard, since the release may go elsewhere.
    virtual bool IsKeyDown(int key) const = 0;
    // The modifier keys held now, asked of the window system where it can
    // answer (not the state of the last event).
    virtual Qt::KeyboardModifiers Modifiers() const = 0;

    bool SpaceDown() const { return IsKeyDown(Qt::Key_Space); }
    bool CommandDown() const { return Modifiers().testFlag(Qt::ControlModifier); }
    bool OptionDown() const { return Modifiers().testFlag(Qt::AltModifier); }
    bool ShiftDown() const { return Modifiers().testFlag(Qt::ShiftModifier); }
    // Option, or Shift standing for it where the window manager takes Alt+click.
    bool OptionOrShiftDown() const {
        return Modifiers() & (Qt::AltModifier | Qt::ShiftModifier);
    }
};

// The application's tracker: made on the first call (main thread, with a
// QCoreApplication), it watches every key press and release of the
// application through an event filter, ignoring auto-repeat, and forgets all
// keys when the application becomes inactive. Lives as long as the
// application object. Raises nothing; without an application object it
// answers no keys and the modifiers Qt reports.
std::shared_ptr<const KeyState> SystemKeyState();

// A key state set by hand: tests and scripted runs.
class ScriptedKeyState : public KeyState {
public:
    bool IsKeyDown(int key) const override;
    Qt::KeyboardModifiers Modifiers() const override;

    void SetKeyDown(int key, bool down);
    void SetModifiers(Qt::KeyboardModifiers modifiers);
    // No key and no modifier held.
    void Clear();

private:
    mutable std::mutex mutex_;
    std::set<int> keys_;
    Qt::KeyboardModifiers modifiers_;
};

} // namespace kavio
