#include "app/menus/App.h"

#include "app/KavioApplication.h"
#include "runtime/RuntimeException.h"

namespace kavio {

KavioApplication* App() {
    QCoreApplication* running = QCoreApplication::instance();
    if (!running) return nullptr;
    // By the meta-object: the class itself is part of the program.
    if (!running->inherits("kavio::KavioApplication"))
        throw IllegalCastException(QStringLiteral("The application is a ") +
                                   QString::fromLatin1(running->metaObject()->className()) +
                                   QStringLiteral(", not the program's application"));
    return static_cast<KavioApplication*>(running);
}

} // namespace kavio
