/*
 * Turns a template text into a ready interpreter and keeps it, with the last compiler, in one
 * process-wide pair of shared pointers. Start-up passes the stored preference to one of the two
 * FInfoMng_SetDefaultInfoScr overloads, which tell coded text from source by its prefix. Source is
 * compiled first, coded text is not, and both end in FInfoMngInstallCoded, where the new
 * interpreter is made.
 */
#include "fileinfo/FileInfoMng.h"

#include "core/errors/ErrMng.h"
#include "core/prefs/AppPref.h"
#include "core/util/ShiftJis.h"
#include "fileinfo/KavioScriptFInfo.h"
#include "fileinfo/KavioScriptFInfoCodeReader.h"
#include "messages/MC.h"

namespace kavio::FileInfoMng {

namespace {

struct FInfoMngTemplates {
    std::shared_ptr<KavioScriptFInfoCodeReader> codeMaker;
    std::shared_ptr<KavioScriptFInfo> infoMaker;
};

// Allocated once and not deleted, so neither pointer is released by static destruction at process
// exit.
FInfoMngTemplates& FInfoMngTheTemplates() {
    static FInfoMngTemplates* const templates = new FInfoMngTemplates;
    return *templates;
}

constexpr char kFInfoMngCodedMagic[] = "KSCR0100";

void FInfoMngInstallCoded(const QByteArray& coded) {
    FInfoMngTheTemplates().infoMaker = std::make_shared<KavioScriptFInfo>(coded);
}

} // namespace

QString DefaultTemplate() { return MC::FInfo_DefaultTemplate(); }

void InitFileInfoMng() {
    const QString key = QString::fromLatin1(AppPref::Keys::FileInfoDefaultScript);
    QString text = AppPref::AppPref_GetPref(key);
    if (text.isEmpty()) {
        text = DefaultTemplate();
        AppPref::AppPref_SetPref(key, text);
        FInfoMng_SetDefaultInfoScr(text);
        return;
    }
    // A stored coded text is taken as its bytes, exactly as stored.
    const std::shared_ptr<PrefMng> store = AppPref::PM();
    // Read again as a Variant because the QString above has already been through a text
    // conversion, and coded data must keep its exact bytes.
    const Variant stored = store ? store->GetPref(key) : Variant();
    if (stored.VarType() == Variant::TypeString && stored.ToBytes().startsWith(kFInfoMngCodedMagic)) {
        FInfoMng_SetDefaultInfoScr(stored.ToBytes());
    } else {
        FInfoMng_SetDefaultInfoScr(text);
    }
}

void FInfoMng_SetDefaultInfoScr(const QString& text) {
    if (text.isEmpty()) return;
    if (text.startsWith(QLatin1String(kFInfoMngCodedMagic))) {
        FInfoMngInstallCoded(ShiftJis::FromUnicode(text));
        return;
    }
    auto compiler = std::make_shared<KavioScriptFInfoCodeReader>(text);
    // Kept before the error check: after a failed compile CodeMaker returns the failing compiler,
    // while InfoMaker still returns the interpreter installed earlier.
    FInfoMngTheTemplates().codeMaker = compiler;
    const QString error = compiler->GetErrorString();
    if (error.isEmpty()) {
        FInfoMngInstallCoded(compiler->GetInterpretedSourceAsText());
    } else {
        ErrMng::LogError(QStringLiteral("FInfoMng"), QStringLiteral("標準情報のスクリプト解釈に失敗しました：") + error);
    }
}

void FInfoMng_SetDefaultInfoScr(const QByteArray& stored) {
    if (stored.startsWith(kFInfoMngCodedMagic)) FInfoMngInstallCoded(stored);
    else FInfoMng_SetDefaultInfoScr(QString::fromUtf8(stored));
}

std::shared_ptr<KavioScriptFInfoCodeReader> CodeMaker() { return FInfoMngTheTemplates().codeMaker; }
std::shared_ptr<KavioScriptFInfo> InfoMaker() { return FInfoMngTheTemplates().infoMaker; }

// Drops only the references held here; a caller still holding a shared pointer keeps its object
// alive.
void Reset() { FInfoMngTheTemplates() = FInfoMngTemplates(); }

} // namespace kavio::FileInfoMng
