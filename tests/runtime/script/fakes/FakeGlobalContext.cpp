/*
 * Builds the member table through which scripts reach the global fake, and holds the members whose
 * answers tests rely on. ScriptClass maps script names to C++ members, and a call made through it
 * first records itself in `calls` and then answers. The answer is a fixed value, the path passed
 * in, or state the test set beforehand: `yes` for the box, `answers` for the two choosers. Nothing
 * is stored between a preference setter and its getter.
 */
#include "FakeGlobalContext.h"

#include "runtime/script/HostBinding.h"

namespace kavio::test {

using script::HostClass;
using script::HostClassBuilder;

const HostClass& FakeGlobalContext::ScriptClass() {
    using C = FakeGlobalContext;
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. KS_RunScript is entered twice, once for each argument count. Since
    // &C::KS_RunScript points to a virtual member, a call through this table on a derived context
    // reaches that context's override.
    static const auto c = HostClassBuilder<C>(QStringLiteral("FakeGlobalContext"))
                              .Method<&C::KS_MsgBox>(QStringLiteral("KS_MsgBox"))
                              .Method<&C::KS_YesNoBox>(QStringLiteral("KS_YesNoBox"))
                              .Method<&C::KS_Log>(QStringLiteral("KS_Log"))
                              .Method<&C::KS_SelectFolder>(QStringLiteral("KS_SelectFolder"))
                              .Method<&C::KS_GetOpenFolderItem>(QStringLiteral("KS_GetOpenFolderItem"))
                              .Method<&C::KS_SetPref>(QStringLiteral("KS_SetPref"))
                              .Method<&C::KS_GetPref>(QStringLiteral("KS_GetPref"))
                              .Method<&C::KS_RunScript>(QStringLiteral("KS_RunScript"))
                              .Method<&C::KS_RunScriptWithContext>(QStringLiteral("KS_RunScriptWithContext"))
                              .Method<&C::KS_GetObjectPref>(QStringLiteral("KS_GetObjectPref"))
                              .Method<&C::KS_SetObjectPref>(QStringLiteral("KS_SetObjectPref"))
                              .Method<&C::KS_RunScriptAlone>(QStringLiteral("KS_RunScript"))
                              .Method<&C::KS_OpenTextFile>(QStringLiteral("KS_OpenTextFile"))
                              .Method<&C::KS_GetFolderItem>(QStringLiteral("KS_GetFolderItem"))
                              .Method<&C::SetOpener>(QStringLiteral("SetOpener"))
                              .Build();
    return *c;
}

// The empty check comes first because takeFirst needs a non-empty list. Both choosers draw on the
// same queue: with answers {"A"}, the first chooser called gets "A" and the next one, whichever it
// is, gets "".
QString FakeGlobalContext::NextAnswer() {
    return answers.isEmpty() ? QString() : answers.takeFirst();
}

// Answers the same `yes` each time and takes nothing from `answers`.
bool FakeGlobalContext::KS_YesNoBox(const QString& text) {
    Record("KS_YesNoBox", text);
    return yes;
}

QString FakeGlobalContext::KS_SelectFolder() {
    Record("KS_SelectFolder");
    return NextAnswer();
}

QString FakeGlobalContext::KS_GetOpenFolderItem() {
    Record("KS_GetOpenFolderItem");
    return NextAnswer();
}

QString FakeGlobalContext::KS_GetPref(const QString& key) {
    Record("KS_GetPref", key);
    return {};
}

// The fixed text tells a test which implementation ran: "global run" here, "graphics run" from the
// graphics context.
QString FakeGlobalContext::KS_RunScript(const QString& source, const QString& contextName) {
    Record("KS_RunScript", source, contextName);
    return QStringLiteral("global run");
}

QString FakeGlobalContext::KS_RunScriptWithContext(const QString& source, const QString& key) {
    Record("KS_RunScriptWithContext", source, key);
    return {};
}

ObjectRef FakeGlobalContext::KS_GetObjectPref(const QString& key) {
    Record("KS_GetObjectPref", key);
    return nullptr;
}

QString FakeGlobalContext::KS_OpenTextFile(const QString& path) {
    Record("KS_OpenTextFile", path);
    return {};
}

QString FakeGlobalContext::KS_GetFolderItem(const QString& path) {
    Record("KS_GetFolderItem", path);
    return Protected_GetFolderItem(path);
}

void FakeGlobalContext::SetOpener(std::shared_ptr<FakeOpener> o) {
    // Recorded before the move below, which empties `o`; afterwards the call would be shown with
    // Nil instead of FakeOpener.
    Record("SetOpener", ObjectRef(o));
    opener = std::move(o);
}

} // namespace kavio::test
