#include "app/shell/QuitKey.h"

#include "runtime/menus/Menus.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>

namespace kavio::QuitKey {

namespace {

const QString kQuitItem = QStringLiteral("FileQuit");

class QuitKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        // Without a modal window the menu bar's shortcut serves the key.
        if (!QApplication::activeModalWidget()) return QObject::eventFilter(watched, event);
        if (!IsQuitKey(*static_cast<QKeyEvent*>(event))) return QObject::eventFilter(watched, event);
        // The accepted override keeps every shortcut from the key; the key
        // press follows and runs the quit once.
        event->accept();
        if (type == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
            Menus::Dispatch(Menus::Item(kQuitItem));
        return true;
    }
};

QPointer<QuitKeyFilter>& Installed() {
    static QPointer<QuitKeyFilter> filter;
    return filter;
}

} // namespace

bool IsQuitKey(const QKeyEvent& key) { return Menus::IsShortcutOf(kQuitItem, key); }

void Install() {
    if (Installed() || !qApp) return;
    Installed() = new QuitKeyFilter(qApp);
    qApp->installEventFilter(Installed().data());
}

} // namespace kavio::QuitKey
