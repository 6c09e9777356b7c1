#include "scripting/KavioZBScript.h"

#include "core/errors/ErrMng.h"
#include "core/errors/ModMessage.h"
#include "core/prefs/AppPref.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "messages/MC.h"
#include "runtime/RuntimeException.h"
#include "runtime/script/CompileError.h"
#include "runtime/script/RunErrors.h"
#include "runtime/script/RunMemory.h"
#include "scripting/KSErrListWindow.h"
#include "scripting/KSFolderViewerContext.h"
#include "scripting/KSGraphicsContext.h"
#include "scripting/KSRuntimeContext.h"
#include "scripting/KSScreenContext.h"
#include "scripting/KSWindowContext.h"
#include "scripting/KavioScriptGlobalContext.h"
#include "scripting/KavioScriptMng.h"
#include "scripting/ScriptRuns.h"
#include "scripting/ScriptStop.h"
#include "scripting/ScriptWatchdog.h"
#include "scripting/ScriptYield.h"
#include "scripting/ScriptingSetup.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSet>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>

namespace kavio {

namespace {


// The engine's message of a compile error in the user's language: the
// meaning from the error list, and the token (the words for a line's or the
// source's end translated). A message of another form stays as it is.
QString CompileMessageShown(int number, const QString& message) {
    const std::optional<QString> token = script::TokenOfMessage(number, message);
    const QString meaning = KSErrListWindow::MessageFor(number).section(QStringLiteral(" : "), 1).trimmed();
    if (!token || meaning.isEmpty()) return message;
    QString shown = *token;
    if (shown == script::EndOfLineToken()) shown = MC::ScriptToken_EndOfLine();
    if (shown == script::EndOfSourceToken()) shown = MC::ScriptToken_EndOfSource();
    return MC::FillMsg(MC::Msg_Script_ErrorAt(), meaning, shown);
}

MessageRequest CompileBox(int line, int number, const QString& message) {
    MessageRequest box;
    box.message = MC::Msg_Script_CompileError();
    box.explanation =
        QStringLiteral("line : %1\rmsg : %2(%3)").arg(line).arg(CompileMessageShown(number, message)).arg(number);
    box.action = MC::OK();
    box.kind = 3;
    return box;
}

// Reports of workers' runs waiting for the main thread or on screen, by
// their text: an equal report meanwhile is dropped.
struct PostedReports {
    std::mutex mutex;
    QSet<QString> pending;
};

PostedReports& Posted() {
    static PostedReports posted;
    return posted;
}

// Posts work that shows a report, unless an equal one is still waiting or on
// screen.
void PostOnce(const QString& key, std::function<void()> show) {
    {
        const std::lock_guard lock(Posted().mutex);
        if (Posted().pending.contains(key)) return;
        Posted().pending.insert(key);
    }
    MainThreadCallbackExecutor::Post([key, show = std::move(show)] {
        try {
            show();
        } catch (...) {
            ErrMng::LogCaught(QStringLiteral("KavioZBScript"), QStringLiteral("A script's report could not be shown"));
        }
        const std::lock_guard lock(Posted().mutex);
        Posted().pending.remove(key);
    });
}

// The memory a run may hold: the setting in whole megabytes when it holds
// a positive number, else the engine's default. Read on the main thread;
// runs on workers take the value read last.
int64_t MemoryLimitSetting(bool onMainThread) {
    static std::atomic<int64_t> limit{script::DefaultMemoryBytes()};
    if (onMainThread) {
        constexpr int64_t kMostMB = int64_t(1) << 40;
        bool ok = false;
        const int64_t mb = AppPref::AppPref_GetPref(QStringLiteral("KavioZBScript:MemoryLimitMB")).trimmed().toLongLong(&ok);
        limit.store(ok && mb > 0 ? std::min(mb, kMostMB) << 20 : script::DefaultMemoryBytes());
    }
    return limit.load();
}

} // namespace

FolderItem ScriptOpener::GetSourceDirectory() const {
    if (!sourceDirectory.IsNull()) return sourceDirectory;
    return FolderItem(QCoreApplication::applicationDirPath());
}

KavioZBScript::KavioZBScript(const QString& contextName) : opener_(std::make_shared<ScriptOpener>()) {
    ScriptingSetup::RegisterClasses();
    SwitchContext(contextName);
}

KavioZBScript::~KavioZBScript() = default;

KSErrListWindow* KavioZBScript::ErrW() const { return errW_; }

namespace {
template <class C> ObjectRef Constructed() {
    auto context = std::make_shared<C>();
    context->Constructor();
    return context;
}
} // namespace

// The context table: names tested in this order, letter case ignored.
ObjectRef KavioZBScript::MakeContext(const QString& name) {
    const auto is = [&name](const char* row) { return name.compare(QLatin1String(row), Qt::CaseInsensitive) == 0; };
    if (is("FolderViewer")) return Constructed<KSFolderViewerContext>();
    if (is("Graphics")) {
        auto context = std::make_shared<KSGraphicsContext>();
        context->Constructor(KavioScriptMng::TargetPicture());
        return context;
    }
    if (is("Window")) return Constructed<KSWindowContext>();
    if (is("Screen")) return Constructed<KSScreenContext>();
    if (is("Runtime")) return std::make_shared<KSRuntimeContext>();
    return std::make_shared<KavioScriptGlobalContext>();
}

void KavioZBScript::SwitchContext(const QString& name) {
    ObjectRef context = MakeContext(name);
    if (auto* global = dynamic_cast<KavioScriptGlobalContext*>(context.get())) global->AttachOpener(opener_);
    SetContext(std::move(context));
}

void KavioZBScript::Run() {
    try {
        if (errW_) errW_->close();
        errW_ = nullptr;
        RunEngine();
        SetContext(nullptr);
    } catch (...) {
        failed_ = true;
        SetContext(nullptr);
        ErrMng::Error(QStringLiteral("KavioZBScript:Run\r\r") + MC::Msg_Script_RuntimeError());
    }
}

void KavioZBScript::RunEngine() {
    failed_ = false;
    stopped_ = false;
    onMainThread_ = MainThreadCallbackExecutor::IsMainThread();
    workerErrors_.clear();
    script::ScriptLimits limits = Limits();
    limits.memoryBytes = memoryLimit_ > 0 ? memoryLimit_ : MemoryLimitSetting(onMainThread_);
    SetLimits(limits);
    std::optional<ScriptWatchdog::Watch> watch;
    if (onMainThread_ && budget_.count() > 0) watch.emplace(*this, budget_);
    ownsWatch_ = watch && watch->Owns();
    timeOverShown_ = false;
    nested_ = onMainThread_ && ScriptRuns::AnyMainThreadRun();
    {
        const ScriptRuns::Registration registered(*this);
        std::optional<ScriptYield::QuitKeyWatch> quitKey;
        if (onMainThread_) quitKey.emplace();
        ScriptEngine::Run();
    }
    ownsWatch_ = false;
    if (!workerErrors_.empty()) PostCompileReport();
    // Stopped in a nested run, whose interruption the outer run outlived.
    if (watch && watch->Fired() && !timeOverShown_) ShowRuntimeError(TimeOverText());
}

QString KavioZBScript::TimeOverText() const {
    return MC::FillMsg(MC::Msg_Script_TimeBudgetOver(), QString::number(double(budget_.count()) / 1000.0));
}

void KavioZBScript::Print(const QString& text) { result_ = text; }

void KavioZBScript::CompilerError(int line, int errorNumber, const QString& message) {
    failed_ = true;
    if (!onMainThread_) {
        workerErrors_.push_back({line, errorNumber, message});
        return;
    }
    if (!errW_) {
        ShowBox(CompileBox(line, errorNumber, message));
        errW_ = KSErrListWindow::Shared();
        errW_->InitWithScript(Source());
        errW_->show();
    }
    errW_->AddErr(line, errorNumber);
}

// A worker's compile errors: the box of the first and the list of all, shown
// on the main thread once the run is over.
void KavioZBScript::PostCompileReport() {
    const std::vector<CompileReport> errors = std::move(workerErrors_);
    workerErrors_.clear();
    const QString source = Source();
    QString key = QStringLiteral("compile\n") + source;
    for (const CompileReport& e : errors) key += QStringLiteral("\n%1,%2").arg(e.line).arg(e.number);
    PostOnce(key, [errors, source] {
        ModMessage::Msg_ShowRequest(CompileBox(errors.front().line, errors.front().number, errors.front().message));
        KSErrListWindow* list = KSErrListWindow::Shared();
        list->InitWithScript(source);
        list->show();
        for (const CompileReport& e : errors) list->AddErr(e.line, e.number);
    });
}

void KavioZBScript::RuntimeError(int, const RuntimeException& error) {
    if (!dynamic_cast<const script::InterruptedException*>(&error)) {
        ShowRuntimeError(error.Message());
        return;
    }
    failed_ = true;
    if (!ScriptWatchdog::FiredOnThisThread()) {
        // Stopped: nothing to report.
        stopped_ = true;
        return;
    }
    // A run nested in a run the watchdog stopped: the outer run reports.
    if (!ownsWatch_) return;
    timeOverShown_ = true;
    ShowRuntimeError(TimeOverText());
}

// The watchdog counts the script's own time only.
void KavioZBScript::YieldToHost() {
    if (!onMainThread_) return;
    const ScriptWatchdog::PauseScope handling;
    ScriptYield::HandleEvents();
}

void KavioZBScript::ShowRuntimeError(const QString& what) {
    failed_ = true;
    MessageRequest box;
    box.title = MC::ScriptBoxTitle();
    box.message = MC::Msg_Script_RuntimeError() + QStringLiteral("\r\r") + MC::Details_c() + what;
    box.action = MC::OK();
    box.kind = 3;
    if (onMainThread_) {
        ShowBox(box);
        return;
    }
    PostOnce(QStringLiteral("runtime\n") + box.message, [box] { ModMessage::Msg_ShowRequest(box); });
}

// The run that encloses a nested one goes on after its box: the box offers
// to stop it, and Escape and the close button stop it as well.
void KavioZBScript::ShowBox(MessageRequest box) {
    if (nested_) {
        box.escape = MessageButton::Alternate;
        ScriptStop::ShowBox(std::move(box));
        return;
    }
    const ScriptWatchdog::PauseScope waiting;
    ModMessage::Msg_ShowRequest(box);
}

} // namespace kavio
