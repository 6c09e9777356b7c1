// kavio: picture browser and file manager.
#include "app/KavioApplication.h"
#include "messages/MC.h"

#include <cstdio>

int main(int argc, char** argv) {
    kavio::KavioApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kavio"));
    QApplication::setApplicationVersion(QStringLiteral("5.0.6"));

    // The folder window is not built yet: start, load the catalogue, and quit.
    const QString name = kavio::MC::Kavio();
    std::printf("%s %s: %d messages (%s)\n", qPrintable(name), qPrintable(QApplication::applicationVersion()),
                int(kavio::MC::Entries().size()), qPrintable(kavio::MC::ActiveLanguage()));
    return 0;
}
