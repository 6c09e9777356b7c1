// KavioZBScript: the one way the program runs a user script. It makes the
// context object named by its caller, hands the source to the script engine,
// runs it, keeps the text the script printed last as the run's result, and
// shows compile and run-time errors to the user.
//
// Use: make a runner with a context name, set its Source, SetSourceDirectory
// when a folder applies (a plug-in's), Run, then GetResult. A runner serves
// one run; a second Run first closes the compile-error list its first opened
// and runs without a context (the first run let go of it).
//
// Context names (letter case ignored): the rows of the context table
// (KavioZBScript.cpp); the empty name and every other name give a
// KavioScriptGlobalContext.
//
// Reports: the first compile error of a run shows a stop box with the
// engine's text and opens the shared compile-error list (KSErrListWindow),
// which gets one row per error; a run-time error shows a stop box titled
// MC::ScriptBoxTitle ("Kavio Script"), as the script's own boxes are. On the main thread the boxes are modal; the boxes
// of a run nested in another on the main thread (KS_RunScript) offer to stop
// the script, which goes on after them (ScriptStop; Escape and the close
// button stop it too). A run on a
// worker (a plug-in task) posts them to the main thread and goes on at once;
// a report equal to one still waiting or on screen is dropped, so a batch of
// one faulty plug-in shows it once. Failed() tells the caller whether the run
// ended by an error.
//
// Watchdog: a run on the main thread may take 10 s of script time (the time
// it waits for the user in dialogs not counted); then it is interrupted and
// its box says why. Runs on workers are stopped by their task's cancel
// (RequestInterrupt), not by time.
//
// Stops: every run is registered with ScriptRuns, so the user can stop a run
// on the main thread (Escape, a Stop button) and quitting stops them all. A
// run on the main thread lets the program's events through every 50 ms
// (ScriptRuns asks it to yield; ScriptYield handles the events), where Escape
// is seen; the quit shortcut stops it and quits, also from the script's own
// box (ScriptYield::QuitKeyWatch). A run that ends by a stop (the user's,
// the quit's, or its caller's RequestInterrupt) shows no box: Stopped() and
// Failed() tell it.
//
// Memory: a run may hold the bytes of the setting "KavioZBScript:MemoryLimitMB"
// (whole megabytes; read on the main thread, runs on workers take the value
// read last), else the engine's default (RunMemory.h); past it the run ends
// with its run-time error box.
//
// Threads: a runner runs synchronously on its caller's thread, and belongs
// to that thread. A failure escaping the engine is caught and reported
// through ErrMng::Error; Run raises nothing.
#pragma once

#include "core/errors/Prompter.h"
#include "runtime/FolderItem.h"
#include "runtime/Object.h"
#include "runtime/script/ScriptEngine.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <chrono>
#include <memory>
#include <vector>

namespace kavio {

class KSErrListWindow;

// What a context keeps of the runner that opened it.
struct ScriptOpener {
    FolderItem sourceDirectory; // nil: the folder that holds the program
    // The source directory: the one set, else the program's folder, looked
    // up on each call.
    FolderItem GetSourceDirectory() const;
};

class KavioZBScript : public ScriptEngine, public Object {
public:
    // The script time a run on the main thread may take.
    static constexpr std::chrono::milliseconds kDefaultTimeBudget{10000};

    explicit KavioZBScript(const QString& contextName = QString());
    ~KavioZBScript() override;
    QString FullTypeName() const override { return QStringLiteral("KavioZBScript"); }

    // Makes a fresh context for the name and makes it the engine's Context;
    // the previous context is released. What the context's maker raises goes
    // to the caller.
    void SwitchContext(const QString& name);
    // Runs Source against Context, then lets go of the context.
    void Run();
    // The text printed last; kept from earlier runs when nothing was printed.
    QString GetResult() const { return result_; }
    FolderItem GetSourceDirectory() const { return opener_->GetSourceDirectory(); }
    // nil restores the default (the program's folder).
    void SetSourceDirectory(const FolderItem& folder) { opener_->sourceDirectory = folder; }
    std::shared_ptr<const ScriptOpener> Opener() const { return opener_; }

    // Whether the last Run did not finish: a compile error, a run-time error,
    // a stop or a failure of the runner.
    bool Failed() const { return failed_; }
    // Whether the last Run ended by a stop (no box was shown for it).
    bool Stopped() const { return stopped_; }
    // The compile-error list this runner's runs opened; nullptr when none is
    // open.
    KSErrListWindow* ErrW() const;
    // The script time a main-thread run may take; 0 for no bound.
    void SetTimeBudget(std::chrono::milliseconds budget) { budget_ = budget; }
    // The bytes a run may hold in place of the setting's; 0 restores the
    // setting.
    void SetMemoryLimit(int64_t bytes) { memoryLimit_ = bytes; }

    // The context object for a name (the context table).
    static ObjectRef MakeContext(const QString& name);

protected:
    void Print(const QString& text) override;
    void CompilerError(int line, int errorNumber, const QString& message) override;
    void RuntimeError(int line, const RuntimeException& error) override;
    void YieldToHost() override;

private:
    struct CompileReport {
        int line;
        int number;
        QString message;
    };
    void RunEngine();
    void PostCompileReport();
    void ShowRuntimeError(const QString& what);
    // A box of a run on the main thread.
    void ShowBox(MessageRequest box);
    QString TimeOverText() const;

    std::shared_ptr<ScriptOpener> opener_;
    QString result_;
    QPointer<KSErrListWindow> errW_;
    bool failed_ = false;
    bool stopped_ = false;
    bool onMainThread_ = true;  // of the run under way
    bool nested_ = false;       // it runs inside another run on the main thread
    bool ownsWatch_ = false;    // the run under way is watched by this runner
    bool timeOverShown_ = false; // its stop by the watchdog was reported
    std::chrono::milliseconds budget_ = kDefaultTimeBudget;
    int64_t memoryLimit_ = 0; // 0: the setting
    std::vector<CompileReport> workerErrors_; // a worker's run, until posted
};

} // namespace kavio
