/*
 * Loads one translator for the language the catalogue shows and installs it on the application,
 * giving nullptr when there is nothing to install.
 */
#include "app/shell/QtTranslations.h"

#include "core/errors/LogMng.h"
#include "messages/MC.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLibraryInfo>
#include <QtCore/QLocale>
#include <QtCore/QTranslator>

namespace kavio::QtTranslations {

QTranslator* Install() {
    QCoreApplication* app = QCoreApplication::instance();
    const QString language = MC::ShownLanguage();
    if (!app || language == QLatin1String("en")) return nullptr;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The application is its parent from here on, so a successful load needs no delete.
    auto* translator = new QTranslator(app);
    // "qt_<language>" gathers the translations of Qt's modules.
    if (!translator->load(QLocale(language), QStringLiteral("qt"), QStringLiteral("_"), folder)) {
        LogMng::AddToLog(QStringLiteral("QtTranslations"),
                         QStringLiteral("No Qt translations for ") + language + QStringLiteral(" in ") + folder);
        // Deleted at once, or the empty translator would stay with the application until that
        // ends.
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

} // namespace kavio::QtTranslations
