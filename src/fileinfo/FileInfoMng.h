// FileInfoMng: the default file-information template. At start-up it reads
// the template from the application preferences ("FileInfoMng:DefaultScript";
// the built-in one is stored there when the entry is empty), compiles it and
// holds an interpreter for it ready in InfoMaker. A template that fails to
// compile is logged (ErrMng, "FInfoMng") with the compiler's message and
// installs nothing; the stored entry is left as the user wrote it.
//
// Main thread only. Nothing is caught here: a failure of the preference
// store passes to the caller (start-up's guard).
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <memory>

namespace kavio {
class KavioScriptFInfo;
class KavioScriptFInfoCodeReader;
} // namespace kavio

namespace kavio::FileInfoMng {

// Start-up: reads or stores the default template and installs it.
void InitFileInfoMng();
// Installs a template as the default: a text that begins with "KSCR0100"
// is taken as a coded text already (its characters in Shift_JIS) and only
// given to a new interpreter; any other text is compiled first. Empty: no
// change.
void FInfoMng_SetDefaultInfoScr(const QString& text);
// The same for the bytes of a stored text: a coded text is taken byte for
// byte, any other is read as UTF-8 source.
void FInfoMng_SetDefaultInfoScr(const QByteArray& stored);

// The compiler of the last template compiled; nullptr before.
std::shared_ptr<KavioScriptFInfoCodeReader> CodeMaker();
// The interpreter of the default template; nullptr before one is installed.
std::shared_ptr<KavioScriptFInfo> InfoMaker();

// The built-in template.
QString DefaultTemplate();

// Forgets both (tests).
void Reset();

} // namespace kavio::FileInfoMng
