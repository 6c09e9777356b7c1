// kavio: picture browser and file manager.
//
// Usage: kavio [--startup-options] [--debug-log] [folder or file...]
//   --startup-options  the start-up options before anything else
//   --debug-log        the developer log on from the start
// Each folder opens in a folder window, each file in the viewer that suits it.
// When the user's program already runs, it takes the folders and files (and
// --debug-log) and this start ends; --startup-options is refused then, with
// a message, as is a start whose running program does not answer (status 1;
// a start whose documents were handed over ends with 0). A start kept from
// deciding (another start holds the decision and hangs) runs on its own and
// says so.
#include "app/shell/FsGuardHook.h"
#include "app/shell/KavioApplication.h"
#include "app/shell/QtTranslations.h"
#include "app/shell/QuitSignals.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/TestGrab.h"
#include "core/errors/LogMng.h"
#include "core/errors/ModMessage.h"
#include "core/threads/BackgroundThread.h"
#include "messages/MC.h"
#include "platform/desktop/XdgDirs.h"
#include "runtime/FolderItem.h"
#include "runtime/RuntimeStats.h"
#include "runtime/files/Leftovers.h"
#include "viewers/FolderViewerMng.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

struct CommandLine {
    kavio::KavioApplication::StartOptions options;
    QList<kavio::FolderItem> documents;
};

// The arguments after the program's name; names are bytes, kept as given.
CommandLine ReadCommandLine(int argc, char** argv) {
    CommandLine line;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == "--startup-options") {
            line.options.showOptions = true;
        } else if (!optionsEnded && arg == "--debug-log") {
            line.options.debugLog = true;
        } else {
            // Names are bytes: made absolute without decoding them. What
            // they name is looked at on the open's worker (a disk that does
            // not answer holds no start).
            const QByteArray path = arg.startsWith('/') ? arg : QFile::encodeName(QDir::currentPath()) + '/' + arg;
            line.documents.append(kavio::FolderItem::FromNativeBytes(path));
            line.options.namesDocuments = true;
        }
    }
    return line;
}

// The last of the quit's steps, once the application is gone: its windows
// closed, its connection to the display ended, the settings written, the
// lock and the socket let go, the tasks stopped. A thread still held by a
// disk that does not answer (its call cannot be interrupted) must not meet
// the destruction of the static objects it may use: the process then ends
// here, once the kernel lets that call go.
void EndWhileHeldThreadsRun(int code) {
    if (kavio::BackgroundThreadsRunning() == 0) return;
    kavio::LogMng::AddToLog(QStringLiteral("main"), QStringLiteral("threads held by a disk at the end: the process ends now"));
    std::fflush(nullptr);
    std::_Exit(code);
}

int RunProgram(int argc, char** argv);

} // namespace

int main(int argc, char** argv) {
    const int code = RunProgram(argc, argv);
    EndWhileHeldThreadsRun(code);
    return code;
}

namespace {

int RunProgram(int argc, char** argv) {
    // On X11 where there is a display (XWayland in a Wayland session): tab
    // drags and fades place windows, which Wayland does not allow.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    const CommandLine line = ReadCommandLine(argc, argv);
    // The developer's object statistics count the main thread's objects
    // from here on.
    kavio::RuntimeStats::InstallObjectHooks();
    kavio::KavioApplication app(argc, argv);
    // Qt's own texts (its file chooser, standard buttons) in the interface's
    // language too.
    kavio::QtTranslations::Install();
    // One program per user: a running one takes the documents and the
    // developer-log flag.
    kavio::SingleInstance instance;
    QString refusal;
    const kavio::SingleInstance::Flags flags{line.options.debugLog, line.options.showOptions};
    const auto outcome = instance.Start(
        line.documents, flags,
        [&app](const QList<kavio::FolderItem>& documents, const kavio::SingleInstance::Flags& given) {
            if (given.debugLog) kavio::LogMng::SetLogMng_ShouldShowLog(true);
            if (documents.isEmpty()) app.ComeForward();
            for (const kavio::FolderItem& item : documents) app.Event_OpenDocument(item);
        },
        kavio::SingleInstance::SocketName(), &refusal);
    // A start that handed its documents over has done its work, also when
    // the running program takes them late.
    if (const int status = kavio::SingleInstance::ExitStatus(outcome); status >= 0) {
        if (!refusal.isEmpty()) std::fprintf(stderr, "kavio: %s\n", refusal.toLocal8Bit().constData());
        return status;
    }
    // What a killed run left under temporary names goes (on a worker: the
    // folders it wrote to may lie on a slow disk); what this run makes
    // under such names is recorded first.
    {
        const QByteArray records = kavio::desktop::StateHome() + "/kavio/unfinished";
        kavio::files::Leftovers::KeepRecordIn(records);
        kavio::StartDetachedBackgroundThread("kavio-leftovers", [records] {
            kavio::files::Leftovers::RemoveLeftovers(records);
        });
    }
    // Running on its own beside a start that hangs: said once the windows
    // are up.
    const QString aloneNotice = outcome == kavio::SingleInstance::Outcome::Alone ? refusal : QString();
    app.SetStartOptions(line.options);
    // A session's end, kill or Ctrl+C quit the normal way.
    kavio::QuitSignals::Install([&app](int) { app.RequestQuit(); });
    // The program's own start once the event loop runs, then, once the
    // folder windows of the last session are back (each restored in a turn
    // of its own), the documents it was given, each in a turn of the event
    // loop of its own: the windows already shown are served in between.
    QTimer::singleShot(0, &app, [&app, &line, aloneNotice] {
        kavio::TestGrab::StartProbeIfAsked();
        try {
            app.Event_Open();
        } catch (const std::exception& e) {
            app.Event_UnhandledException(e);
        }
        if (app.QuitRequested()) return;
        kavio::FolderViewerMng::WhenSavedViewersRestored([&app, &line, aloneNotice] {
            app.OpenStartDocuments(line.documents);
            if (!aloneNotice.isEmpty())
                QTimer::singleShot(0, &app, [&app, aloneNotice] {
                    if (!app.QuitRequested())
                        kavio::ModMessage::Msg_ShowMessage(aloneNotice, kavio::MC::Msg_App_StartLockBusyDet(),
                                                           kavio::MC::OK(), QString(), 2);
                });
            QTimer::singleShot(0, &app, [&app] { kavio::TestGrab::StartIfAsked([&app] { app.RequestQuit(); }); });
            // The start has ended: a test build's guard watches the main
            // thread's file-system calls from here on.
            QTimer::singleShot(0, &app, [] { kavio::FsGuardHook::Arm(); });
        });
    });
    return app.exec();
}

} // namespace
