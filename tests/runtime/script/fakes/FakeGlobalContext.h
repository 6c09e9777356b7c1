// A fake of the global script context: every function scripts can call in
// any context, with the signatures the program's context has. Boxes and
// choosers answer from lists the test fills; nested runs are only recorded.
// The two-argument KS_RunScript is virtual and the one-argument form calls
// it, so a derived context's replacement takes effect there too.
#pragma once

#include "FakeHost.h"

#include "runtime/script/HostClass.h"

#include <memory>

namespace kavio::test {

// The runner a context is opened by: SetOpener takes an object of this class
// only.
class FakeOpener : public Object {
public:
    QString FullTypeName() const override { return QStringLiteral("FakeOpener"); }
};

class FakeGlobalContext : public FakeHost {
public:
    QString FullTypeName() const override { return QStringLiteral("FakeGlobalContext"); }
    static const script::HostClass& ScriptClass();

    void KS_MsgBox(const QString& text) { Record("KS_MsgBox", text); }
    bool KS_YesNoBox(const QString& text);
    void KS_Log(const QString& sender, const QString& message) { Record("KS_Log", sender, message); }
    QString KS_SelectFolder();
    QString KS_GetOpenFolderItem();
    void KS_SetPref(const QString& key, const QString& value) { Record("KS_SetPref", key, value); }
    QString KS_GetPref(const QString& key);
    virtual QString KS_RunScript(const QString& source, const QString& contextName);
    QString KS_RunScriptWithContext(const QString& source, const QString& key);
    ObjectRef KS_GetObjectPref(const QString& key);
    void KS_SetObjectPref(const QString& key, ObjectRef value) { Record("KS_SetObjectPref", key, value); }
    QString KS_RunScriptAlone(const QString& source) { return KS_RunScript(source, QString()); }
    QString KS_OpenTextFile(const QString& path);
    QString KS_GetFolderItem(const QString& path);
    void SetOpener(std::shared_ptr<FakeOpener> opener);

    std::shared_ptr<FakeOpener> opener;
    QStringList answers;  // what choosers answer, in turn ("" once used up)
    bool yes = false;     // what KS_YesNoBox answers

protected:
    QString NextAnswer();
    // Not registered: scripts cannot reach it.
    QString Protected_GetFolderItem(const QString& path) { return path; }
};

} // namespace kavio::test
