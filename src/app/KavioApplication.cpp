#include "app/KavioApplication.h"

#include "core/errors/ErrMng.h"

namespace kavio {

KavioApplication::KavioApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KavioApplication::notify(QObject* receiver, QEvent* event) {
    return ErrMng::RunGuarded([&] { return QApplication::notify(receiver, event); });
}

} // namespace kavio
