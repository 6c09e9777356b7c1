/*
 * Settles in the constructor whether a document can run and leaves the outcome in fields that
 * Execute and RefusalMessage read afterwards. The checks go from existence to name to version, and
 * the first that fails sets ErrState and ends the reading with Source still empty. An accepted
 * document can still lack script text: ErrState then stays kAccepted while IsScriptExcutable stays
 * false, so Execute shows the refusal message instead of running.
 */
#include "folderview/toolbar/ToolBarScript.h"

#include "core/errors/ErrMng.h"
#include "core/errors/ModMessage.h"
#include "core/prefs/PlanePrefs.h"
#include "folderview/toolbar/KavioZBScriptRunner.h"
#include "messages/MC.h"
#include "platform/files/FileAction.h"

#include <optional>

namespace kavio {

namespace {
const QString kDocumentName = QStringLiteral("Class:ToolBarScript");
const QString kGlobalContext = QStringLiteral("KavioScriptGlobalContext");
// The newest compatible version this program runs.
constexpr int64_t kNewestCompVersion = 100;
} // namespace

ToolBarScript::ToolBarScript(const FolderItem& document) {
    if (document.IsNull() || !document.Exists()) {
        ErrState = kMissing;
        return;
    }
    // Set before the kind and version checks, so that a refusal for either reason can name the
    // document.
    ScriptName = document.DisplayName();
    const PlanePrefs doc(document);
    if (doc.Name().compare(kDocumentName, Qt::CaseInsensitive) != 0) {
        ErrState = kWrongKind;
        return;
    }
    // The limit itself is accepted: 100 runs, 101 is refused.
    if (doc.CompVersion() > kNewestCompVersion) {
        ErrState = kTooNew;
        return;
    }
    InitalContext = doc.GetPrefForKey(QStringLiteral("InitalContext"));
    if (InitalContext.isEmpty()) InitalContext = kGlobalContext;
    Source = doc.GetPrefForKey(QStringLiteral("Script"));
    const QString file = doc.GetPrefForKey(QStringLiteral("ScriptFile"));
    // Text under "Script" wins; the file is read only when that is empty.
    if (Source.isEmpty() && !file.isEmpty()) Source = ReadScriptFile(document, file);
    // Applies to text from a script file too: "a;b" becomes two lines, even where the semicolon
    // stood inside a quoted string.
    Source.replace(QLatin1Char(';'), QLatin1Char('\r'));
    IsScriptExcutable = !Source.isEmpty();
}

QString ToolBarScript::ReadScriptFile(const FolderItem& document, const QString& name) const {
    // Child refuses anything but one plain name ("", ".", "..", a "/").
    const FolderItem file = document.Parent().Child(name);
    // A refused name is logged, while a well-formed name without a file behind it returns empty
    // text silently.
    if (file.IsNull()) {
        ErrMng::LogError(QStringLiteral("ToolBarScript"),
                         QStringLiteral("ScriptFile must name a file beside the document: ") + name);
        return QString();
    }
    if (!file.Exists()) return QString();
    return FileAction::ReadTextFile(file, std::nullopt, kMaxScriptFileBytes);
}

QString ToolBarScript::RefusalMessage() const {
    QString reason;
    switch (ErrState) {
    case kWrongKind:
        reason = MC::Msg_ToolBar_ScriptWrongKind();
        break;
    case kTooNew:
        reason = MC::Msg_ToolBar_ScriptTooNew();
        break;
    case kMissing:
        reason = MC::Msg_ToolBar_ScriptMissing();
        break;
    default:
        break;
    }
    return MC::FillMsg(MC::Msg_ToolBar_ScriptCannotRun(), ScriptName) + QStringLiteral("\n\n") + reason;
}

void ToolBarScript::Execute() const {
    if (IsScriptExcutable) {
        KavioZBScriptRunner::Run(InitalContext, Source);
        return;
    }
    ModMessage::Msg_ShowMessage(RefusalMessage(), QString(), MC::OK(), QString(), 3);
}

} // namespace kavio
