// QtTranslations: Qt's own texts in the interface's language. The program's
// texts come from its catalogue (MC); the texts Qt draws itself (the file
// chooser, a message box's standard buttons, a text field's context menu)
// come from Qt's translations, Debian's qt6-translations-l10n, found where
// QLibraryInfo puts them.
//
// Main thread only, at start-up, after the QApplication is made. Nothing
// raises: missing translations are logged and Qt's English stays.
#pragma once

class QTranslator;

namespace kavio::QtTranslations {

// Installs Qt's translations for MC::ShownLanguage() on the application
// (none for English, Qt's own language); the translator installed, owned by
// the application, or nullptr when none was.
QTranslator* Install();

} // namespace kavio::QtTranslations
