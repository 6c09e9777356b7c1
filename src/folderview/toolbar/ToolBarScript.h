// ToolBarScript: a toolbar item that runs a user script. Its target is a
// plain-text settings document (".ppref") named "Class:ToolBarScript" whose
// "Script" holds the script (";" standing for a line break), or whose
// "ScriptFile" names a file beside the document that holds it (at most
// 102400 bytes), and whose "InitalContext" names the context object the
// script runs against ("KavioScriptGlobalContext" when empty).
//
// The bar makes one on the document every time the item is chosen and calls
// Execute at once, so the document is read anew each time. A document that
// cannot run is refused with a stop message telling why. "ScriptFile" must
// be a plain name (no "/", not "." or ".."): the script never comes from
// outside the document's folder.
//
// The object owns its texts only. Main thread only; reading errors are logged
// by the file services and leave the item without script.
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QString>
#include <cstdint>

namespace kavio {

class ToolBarScript {
public:
    // Why a document was refused.
    enum : int64_t { kAccepted = 0, kWrongKind = 1, kTooNew = 2, kMissing = 5 };
    static constexpr int64_t kMaxScriptFileBytes = 102400;

    explicit ToolBarScript(const FolderItem& document);

    // Runs the script through the registered runner, or tells the user why it
    // cannot run.
    void Execute() const;
    bool IsExecutable() const { return IsScriptExcutable; }
    // The stop message shown for a document that cannot run.
    QString RefusalMessage() const;

    QString Source;
    QString InitalContext;
    int64_t ErrState = kAccepted;
    bool IsScriptExcutable = false;
    QString ScriptName;

private:
    QString ReadScriptFile(const FolderItem& document, const QString& name) const;
};

} // namespace kavio
