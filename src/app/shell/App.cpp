#include "app/shell/App.h"

#include "app/shell/KavioApplication.h"
#include "runtime/RuntimeException.h"

namespace kavio {

// The class's type information lives in the program, not in this library:
// the meta-object checks the class, so the sanitizer's own downcast check
// (which needs that information at link time) stays out of this function.
__attribute__((no_sanitize("vptr"))) KavioApplication* App() {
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
