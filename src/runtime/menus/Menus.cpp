#include "runtime/menus/Menus.h"

#include "runtime/menus/MenuWindow.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>
#include <exception>
#include <utility>

namespace kavio::Menus {

namespace {

struct State {
    QPointer<MenuBar> bar;
    MenuHandlers handlers;
    std::function<void()> enabler;
    FrontWindowSource frontWindow;
    bool inPass = false;
    // The front window of the command being dispatched.
    bool dispatching = false;
    QPointer<QWidget> commandWindow;
};

State& TheState() {
    static State state;
    return state;
}

// Runs the application's enabling pass before the shortcut map sees a key
// that may start a shortcut of the bar.
class ShortcutPassFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride && StartsShortcut(*static_cast<QKeyEvent*>(event))) {
            RunEnablingPass();
        }
        return QObject::eventFilter(watched, event);
    }
};

// Step 5 for one submenu title and those inside it; whether the title ends
// enabled and visible.
bool SettleTitle(MenuItem* title) {
    bool childOn = false;
    for (QAction* action : title->Submenu()->actions()) {
        auto* child = qobject_cast<MenuItem*>(action);
        const bool on = child && child->Submenu() ? SettleTitle(child) : action->isEnabled() && action->isVisible();
        childOn = childOn || (on && !action->isSeparator());
    }
    if (!title->isEnabled() && childOn) title->setEnabled(true);
    return title->isEnabled() && title->isVisible();
}

class FirstError {
public:
    template <class F>
    void Run(F&& step) {
        try {
            step();
        } catch (...) {
            // Kept and raised again once the pass is over.
            if (!first_) first_ = std::current_exception();
        }
    }
    void Rethrow() const {
        if (first_) std::rethrow_exception(first_);
    }

private:
    std::exception_ptr first_;
};

} // namespace

void SetMenuBar(MenuBar* bar) { TheState().bar = bar; }

bool IsServed(const MenuItem& item, const MenuWindow* frontWindow) {
    if (item.Submenu()) return true;
    return (frontWindow && frontWindow->Handlers.Has(item.Name())) || TheState().handlers.Has(item.Name());
}

MenuBar* CurrentBar() { return TheState().bar.data(); }

MenuItem* Item(const QString& name) {
    MenuBar* bar = CurrentBar();
    return bar ? bar->Find(name) : nullptr;
}

MenuItem* Item(const QString& name, int64_t index) {
    MenuBar* bar = CurrentBar();
    return bar ? bar->Find(name, index) : nullptr;
}

void ThrowWrongClass(const QString& name) {
    throw IllegalCastException(QStringLiteral("menu item ") + name + QStringLiteral(" is of another class"));
}

MenuHandlers& ApplicationHandlers() { return TheState().handlers; }

void SetApplicationEnabler(std::function<void()> enabler) { TheState().enabler = std::move(enabler); }

void SetFrontWindowSource(FrontWindowSource source) { TheState().frontWindow = std::move(source); }

QWidget* FrontWindow() {
    const FrontWindowSource& source = TheState().frontWindow;
    return source ? source() : QApplication::activeWindow();
}

bool Dispatch(MenuItem* item) {
    if (!item) return false;
    const QPointer<MenuItem> alive(item);
    const QString name = item->Name();
    const int64_t index = item->Index;
    if (item->Action()) return true;
    // An item its own class took away, or one without a name, goes no further.
    if (!alive || name.isEmpty()) return false;
    State& state = TheState();
    QWidget* front = FrontWindow();
    // A command run from inside a handler has its own front window.
    struct Scope {
        State& state;
        bool wasDispatching;
        QPointer<QWidget> outer;
        ~Scope() {
            state.dispatching = wasDispatching;
            state.commandWindow = outer;
        }
    } scope{state, std::exchange(state.dispatching, true), std::exchange(state.commandWindow, front)};
    if (const MenuWindow* window = MenuWindow::Find(front)) {
        if (window->Handlers.Run(name, index).value_or(false)) return true;
    }
    return state.handlers.Run(name, index).value_or(false);
}

QWidget* CommandWindow() {
    const State& state = TheState();
    return state.dispatching ? state.commandWindow.data() : FrontWindow();
}

void RunEnablingPass() {
    State& state = TheState();
    MenuBar* bar = state.bar.data();
    if (!bar || state.inPass) return;
    state.inPass = true;
    struct Leave {
        ~Leave() { TheState().inPass = false; }
    } leave;

    MenuWindow* window = MenuWindow::Find(FrontWindow());
    QList<QPointer<MenuItem>> items;
    for (MenuItem* item : bar->AllItems()) {
        // A title of the bar stays enabled all along: a QMenuBar takes every
        // change of a title for a new bar, drops the menu the keyboard
        // opened and hands out new mnemonic keys.
        item->setEnabled(!item->ParentItem() || (item->AutoEnable && IsServed(*item, window)));
        items.append(item);
    }
    FirstError errors;
    for (const QPointer<MenuItem>& item : items) {
        if (item) errors.Run([&] { item->EnableMenu(); });
    }
    if (state.enabler) errors.Run(state.enabler);
    // The window may have gone in the application's step.
    window = MenuWindow::Find(FrontWindow());
    if (window && window->Enabler) errors.Run(window->Enabler);
    for (int64_t i = 0; i < bar->Count(); ++i) {
        MenuItem* title = bar->Item(i);
        SettleTitle(title);
        title->setEnabled(true);
    }
    errors.Rethrow();
}

bool IsShortcutOf(const QString& name, const QKeyEvent& event) {
    const MenuItem* item = Item(name);
    if (!item || item->shortcut().isEmpty()) return false;
    const QKeyCombination pressed(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key()));
    return item->shortcut()[0] == pressed;
}

bool StartsShortcut(const QKeyEvent& event) {
    MenuBar* bar = CurrentBar();
    if (!bar) return false;
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const Qt::Key key = Qt::Key(event.key());
    // A key typed with Shift may be written without it ("Ctrl++").
    const QKeyCombination with(modifiers, key);
    const QKeyCombination without(modifiers & ~Qt::ShiftModifier, key);
    for (MenuItem* item : bar->AllItems()) {
        const QKeySequence sequence = item->shortcut();
        if (sequence.isEmpty()) continue;
        if (sequence[0] == with || sequence[0] == without) return true;
    }
    return false;
}

void InstallShortcutPass() {
    static QPointer<QObject> filter;
    if (filter || !qApp) return;
    filter = new ShortcutPassFilter(qApp);
    qApp->installEventFilter(filter);
}

void ItemAdded(MenuItem* item) {
    MenuItem* root = item;
    while (root->ParentItem()) root = root->ParentItem();
    if (auto* bar = qobject_cast<MenuBar*>(root->parent())) bar->Adopt(item);
}

void ResetForTesting() {
    State& state = TheState();
    state.bar = nullptr;
    state.handlers.Clear();
    state.enabler = nullptr;
    state.frontWindow = nullptr;
}

} // namespace kavio::Menus
