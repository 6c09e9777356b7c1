/*
 * Carries out the functions common to the script contexts: message boxes, file choosers, logging,
 * stored values, nested scripts and file access. Boxes and choosers need the main thread and go
 * through AskOrStop or ChooseOrStop, where the user can also end the run. File functions settle
 * the path against the opener's directory and do their disk work through ScriptDiskCall. Nested
 * scripts get a KavioZBScript of their own and hand back its result.
 */
#include "scripting/KavioScriptGlobalContext.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/errors/ModMessage.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "messages/MC.h"
#include "platform/files/FileAction.h"
#include "runtime/OpenDialog.h"
#include "runtime/SelectFolderDialog.h"
#include "runtime/script/HostBinding.h"
#include "runtime/script/RunErrors.h"
#include "runtime/script/ScriptLimits.h"
#include "scripting/KavioScriptMng.h"
#include "scripting/KavioZBScript.h"
#include "scripting/ScriptDiskCall.h"
#include "scripting/ScriptStop.h"
#include "scripting/ScriptWatchdog.h"

#include <sys/stat.h>

namespace kavio {

using script::HostClass;
using script::HostClassBuilder;

KavioScriptGlobalContext::KavioScriptGlobalContext() = default;
KavioScriptGlobalContext::~KavioScriptGlobalContext() = default;

const HostClass& KavioScriptGlobalContext::ScriptClass() {
    using C = KavioScriptGlobalContext;
    // KS_RunScript is registered twice: with a source and a context name, and through
    // KS_RunScriptAlone with the source only. The two differ in their parameters, so keep both
    // when changing either.
    static const auto c = HostClassBuilder<C>(QStringLiteral("KavioScriptGlobalContext"))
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

// Must be the first step of a user-interface function, before any widget or dialog is touched. The
// name passed in opens the exception text.
void KavioScriptGlobalContext::RequireMainThread(const char* function) {
    if (MainThreadCallbackExecutor::IsMainThread()) return;
    throw UnsupportedOperationException(QString::fromLatin1(function) +
                                        QStringLiteral(": a user-interface function runs on the main thread only"));
}

MessageButton KavioScriptGlobalContext::AskOrStop(MessageRequest box) {
    const MessageButton answer = ScriptStop::ShowBox(std::move(box));
    // Alternate is the answer that means stop. The callers don't test for it, so each box a script
    // opens has to come through here.
    if (answer == MessageButton::Alternate) ScriptStop::EndRun();
    return answer;
}

FolderItem KavioScriptGlobalContext::ChooseOrStop(const std::function<FolderItem(const ChooserStop&)>& show) {
    // ChooserButton is handed this flag, and it is read only after the dialog has returned. It is
    // declared before stop so that it outlives it.
    bool stopped = false;
    const ChooserStop stop = ScriptStop::ChooserButton(stopped);
    FolderItem chosen;
    {
        // The watchdog is paused while the dialog waits for the user. The inner block ends the
        // pause as soon as show returns or throws, before the run is ended or goes on.
        const ScriptWatchdog::PauseScope waiting;
        chosen = show(stop);
    }
    if (stopped) ScriptStop::EndRun();
    return chosen;
}

void KavioScriptGlobalContext::KS_MsgBox(const QString& text) {
    RequireMainThread("KS_MsgBox");
    MessageRequest box;
    // The user's word for what speaks, not the program's name alone.
    box.title = MC::ScriptBoxTitle();
    box.message = text;
    box.action = QStringLiteral("OK");
    // Makes Escape count as Alternate, the answer on which AskOrStop ends the run; OK lets the
    // script continue.
    box.escape = MessageButton::Alternate;
    AskOrStop(box);
}

bool KavioScriptGlobalContext::KS_YesNoBox(const QString& text) {
    RequireMainThread("KS_YesNoBox");
    MessageRequest box;
    box.title = MC::ScriptBoxTitle();
    box.message = text;
    box.action = MC::Yes();
    box.cancel = MC::No();
    box.kind = 4;
    // Action is the Yes button, so Yes gives true and No gives false. A stop has been dealt with
    // inside AskOrStop by then.
    return AskOrStop(box) == MessageButton::Action;
}

// Decoded only while the log is on: a script may log in a tight loop.
void KavioScriptGlobalContext::KS_Log(const QByteArray& sender, const QByteArray& message) {
    if (!LogMng::LogMng_ShouldShowLog()) return;
    LogMng::AddToLog(QString::fromUtf8(sender), QString::fromUtf8(message));
}

QByteArray KavioScriptGlobalContext::KS_SelectFolder() {
    RequireMainThread("KS_SelectFolder");
    return ChooseOrStop([](const ChooserStop& stop) {
               SelectFolderDialog chooser;
               chooser.Stop = stop;
               return chooser.ShowModal();
           }).PathBytes();
}

QByteArray KavioScriptGlobalContext::KS_GetOpenFolderItem() {
    RequireMainThread("KS_GetOpenFolderItem");
    return ChooseOrStop([](const ChooserStop& stop) {
               OpenDialog chooser;
               chooser.Stop = stop;
               return chooser.ShowModal();
           }).PathBytes();
}

void KavioScriptGlobalContext::KS_SetPref(const QString& key, const QByteArray& value) {
    // Texts and objects are stored through the same SetPref under the same kind of key, so
    // KS_SetPref and KS_SetObjectPref should not be given one key for two purposes.
    KavioScriptMng::SetPref(key, Variant::FromBytes(value));
}

// A stored object read as text converts as the runtime converts it: a
// run-time error.
QByteArray KavioScriptGlobalContext::KS_GetPref(const QString& key) {
    const Variant value = KavioScriptMng::GetPref(key);
    // A nil value is answered here with empty bytes and so never reaches the conversion. A script
    // can't tell it from a stored empty text.
    return value.IsNil() ? QByteArray() : value.ToBytes();
}

void KavioScriptGlobalContext::KS_SetObjectPref(const QString& key, ObjectRef value) {
    KavioScriptMng::SetPref(key, Variant(std::move(value)));
}

// A stored text is no object: none.
ObjectRef KavioScriptGlobalContext::KS_GetObjectPref(const QString& key) {
    const Variant value = KavioScriptMng::GetPref(key);
    return value.IsObject() ? value.ObjectValue() : nullptr;
}

namespace {
// Nested sources may write their texts between apostrophes.
QString NestedSource(QString source) { return source.replace(QLatin1Char('\''), QLatin1Char('"')); }
} // namespace

QString KavioScriptGlobalContext::KS_RunScript(const QString& source, const QString& contextName) {
    KavioZBScript runner(contextName);
    // NestedSource turns each apostrophe into a double quote, so a script can pass KS_Log('a',
    // 'b') inside its own quoted text and the nested run sees KS_Log("a", "b"). It makes no
    // exceptions: a nested source can't contain a literal apostrophe.
    runner.SetSource(NestedSource(source));
    runner.Run();
    return runner.GetResult();
}

QString KavioScriptGlobalContext::KS_RunScriptAlone(const QString& source) { return KS_RunScript(source, QString()); }

QString KavioScriptGlobalContext::KS_RunScriptWithContext(const QString& source, const QString& key) {
    KavioZBScript runner;
    ObjectRef stored = KS_GetObjectPref(key);
    // An unknown key, or one that holds a text, is logged but doesn't stop the call: the script
    // still runs, with a null context. The test has to come before the move below, which empties
    // stored.
    if (!stored) {
        ErrMng::LogError(QString::fromLatin1(kSender), QStringLiteral("Err@KS_RunScriptWithContext -- コンテキスト ") + key +
                                                           QStringLiteral("は定義されていません"));
    }
    runner.SetContext(std::move(stored));
    runner.SetSource(NestedSource(source));
    runner.Run();
    return runner.GetResult();
}

namespace {

// The item the path rules find from the directory; nil when none. Asks the
// disk (a link's target): on the script's disk worker.
FolderItem ItemByPathRules(const FolderItem& directory, const QByteArray& path) {
    // A relative path is joined to the directory: lib/a.txt from /home/u/scripts gives
    // /home/u/scripts/lib/a.txt. An alias found this way is replaced by its target, or kept when
    // the target can't be found. An absolute path ignores the directory and is not resolved; a
    // relative one without a directory gives the nil item.
    if (!directory.IsNull() && !path.isEmpty() && !path.startsWith('/')) {
        FolderItem child = FolderItem::FromNativeBytes(directory.PathBytes() + '/' + path);
        if (!child.IsNull()) {
            if (child.IsAlias()) {
                const FolderItem target = child.ResolveAlias();
                if (!target.IsNull()) child = target;
            }
            return child;
        }
    }
    if (path.startsWith('/')) return FolderItem::FromNativeBytes(path);
    return FolderItem();
}

// KS_OpenTextFile's reading, on the script's disk worker.
QByteArray ReadScriptTextFile(const FolderItem& item) {
    if (item.IsNull()) return QByteArray();
    const FileStat facts = item.Stat(StatLinks::Follow);
    // Missing, or a link that leads nowhere.
    if (!facts.exists || (facts.mode & S_IFMT) == S_IFLNK) return QByteArray();
    // Opening a FIFO waits for a writer, a device may never end: only
    // regular files are read, and no larger than a script's text may grow.
    if (!facts.isRegular) {
        throw IOException(QStringLiteral("KS_OpenTextFile: not a regular file: ") + item.NativePath());
    }
    const int64_t limit = script::ScriptLimits().stringBytes;
    const QString tooLarge = QStringLiteral("KS_OpenTextFile: the file is larger than %1 bytes: ").arg(limit);
    // Turns a large file away before it is opened, on the size just read from the disk.
    if (facts.length > limit) throw IOException(tooLarge + item.NativePath());
    std::unique_ptr<FileAction::TextInputStream> stream = FileAction::OpenTextFile(item);
    if (!stream) return QByteArray();
    // Asks for one byte more than allowed, because the file may have grown since its size was
    // read. With a limit of 1000, getting 1001 bytes proves it too large, while exactly 1000 is
    // accepted.
    QByteArray bytes = stream->Read(limit + 1);
    stream->Close();
    if (bytes.size() > limit) throw IOException(tooLarge + item.NativePath());
    return bytes;
}

} // namespace

QByteArray KavioScriptGlobalContext::KS_OpenTextFile(const QByteArray& path) {
    return ScriptDiskCall<QByteArray>(
        [directory = OpenerDirectory(), path] { return ReadScriptTextFile(ItemByPathRules(directory, path)); });
}

QByteArray KavioScriptGlobalContext::KS_GetFolderItem(const QByteArray& path) {
    return Protected_GetFolderItem(path).PathBytes();
}

void KavioScriptGlobalContext::SetOpener(std::shared_ptr<KavioZBScript> opener) {
    // Keeps what the given script names as its Opener, not the script itself. Passing nullptr
    // clears it.
    opener_ = opener ? opener->Opener() : nullptr;
}

FolderItem KavioScriptGlobalContext::OpenerDirectory() const {
    // Without an opener this is the nil item, and then only absolute paths find anything.
    return opener_ ? opener_->GetSourceDirectory() : FolderItem();
}

FolderItem KavioScriptGlobalContext::Protected_GetFolderItem(const QByteArray& path) {
    // Shares ItemByPathRules with KS_OpenTextFile, so one path leads both functions to the same
    // item. Here the item is neither read nor required to exist.
    return ScriptDiskCall<FolderItem>([directory = OpenerDirectory(), path] { return ItemByPathRules(directory, path); });
}

} // namespace kavio
