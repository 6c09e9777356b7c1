// KavioScriptGlobalContext: the base of every script context and the context
// of scripts that name no other. Its public members are the functions every
// script can call: message boxes, the developer log, the folder and file
// choosers, the script preferences, nested runs of other scripts, reading a
// text file and finding an item by path. ScriptClass() registers them with
// the script engine; derived contexts register theirs on top of it.
//
// Paths and preference values pass as bytes: a script's String holds the
// exact bytes of a Linux name, so a name that is not UTF-8 still reaches its
// file, and a stored value (a window's raw archive) comes back byte for byte.
//
// Path rules (Protected_GetFolderItem): a name is looked up inside the
// opener's source directory (a plug-in's folder; else the folder that holds
// the program), a link resolved; a text that is no name there (an absolute
// path, the empty text) is taken as a full path. No path is refused: running
// the user's script is the job.
//
// Failures: the functions catch nothing; a failure ends the script with a
// run-time error that the runner reports. A cancelled chooser, a missing
// preference or file give the empty text or none. KS_OpenTextFile reads
// regular files of at most ScriptLimits::stringBytes; a FIFO, a device or a
// larger file is a run-time error (IOException).
//
// Threads: the functions run on the thread that runs the script. The boxes
// and choosers are user-interface functions: off the main thread they raise
// UnsupportedOperationException (a plug-in task's worker). The time a script
// waits for the user there is not counted by the runner's watchdog.
//
// KS_MsgBox's and KS_YesNoBox's boxes are titled MC::ScriptBoxTitle ("Kavio
// Script"), so the user sees that a script speaks; their texts are plain.
//
// Stopping: KS_MsgBox, KS_YesNoBox and the choosers have a "Stop Script"
// button besides their own (ScriptStop); it stops the script and ends the
// run at once. In KS_MsgBox's box Escape and the window's close button stop
// it too; in KS_YesNoBox's they answer No, in a chooser's Cancel.
//
// Ownership: a context keeps what it needs of its opener (the source
// directory), never the runner itself, so a context a script stored outlives
// its runner without keeping it.
#pragma once

#include "core/errors/Prompter.h"
#include "runtime/FolderItem.h"
#include "runtime/Object.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <functional>
#include <memory>

namespace kavio {

namespace script {
class HostClass;
}

class KavioZBScript;
struct ChooserStop;
struct ScriptOpener;

class KavioScriptGlobalContext : public Object {
public:
    KavioScriptGlobalContext();
    ~KavioScriptGlobalContext() override;
    QString FullTypeName() const override { return QStringLiteral("KavioScriptGlobalContext"); }

    // The descriptor of the class for the script engine.
    static const script::HostClass& ScriptClass();

    // The script functions.
    virtual void KS_MsgBox(const QString& text);
    virtual bool KS_YesNoBox(const QString& text);
    virtual void KS_Log(const QByteArray& sender, const QByteArray& message);
    virtual QByteArray KS_SelectFolder();
    virtual QByteArray KS_GetOpenFolderItem();
    virtual void KS_SetPref(const QString& key, const QByteArray& value);
    virtual QByteArray KS_GetPref(const QString& key);
    virtual QString KS_RunScript(const QString& source, const QString& contextName);
    virtual QString KS_RunScriptWithContext(const QString& source, const QString& key);
    virtual ObjectRef KS_GetObjectPref(const QString& key);
    virtual void KS_SetObjectPref(const QString& key, ObjectRef value);
    // The one-argument KS_RunScript: the two-argument one with the empty
    // context name, through its slot.
    QString KS_RunScriptAlone(const QString& source);
    virtual QByteArray KS_OpenTextFile(const QByteArray& path);
    virtual QByteArray KS_GetFolderItem(const QByteArray& path);
    // The runner that made this context; none leaves the context without.
    virtual void SetOpener(std::shared_ptr<KavioZBScript> opener);

    // Where the context resolves names: the opener's source directory, or
    // nil without an opener.
    FolderItem OpenerDirectory() const;
    void AttachOpener(std::shared_ptr<const ScriptOpener> opener) { opener_ = std::move(opener); }

    // The sender and message of the log line of a missing stored context.
    static constexpr const char* kSender = "KSGlobalContextt";

protected:
    // The item the path rules find; nil when none.
    virtual FolderItem Protected_GetFolderItem(const QByteArray& path);
    // Raises UnsupportedOperationException off the main thread.
    static void RequireMainThread(const char* function);
    // Shows the box with a "Stop Script" button added: the button pressed,
    // unless it was that one, which stops the script (the run ends with the
    // engine's InterruptedException).
    static MessageButton AskOrStop(MessageRequest box);
    // Shows a chooser (show gets its stop button) and answers its item,
    // unless the stop was pressed, which ends the run.
    static FolderItem ChooseOrStop(const std::function<FolderItem(const ChooserStop&)>& show);

private:
    std::shared_ptr<const ScriptOpener> opener_;
};

} // namespace kavio
