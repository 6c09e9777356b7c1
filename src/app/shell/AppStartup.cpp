// KavioApplication: the start-up sequence and the settings migration.
#include "app/shell/KavioApplication.h"

#include "app/shell/AppManagers.h"
#include "core/archive/DictionaryServices.h"
#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/input/KeyState.h"
#include "core/errors/ModMessage.h"
#include "core/errors/Prompter.h"
#include "core/prefs/AppPref.h"
#include "core/prefs/SpFolders.h"
#include "reports/WinKavioOpeningOption.h"
#include "messages/MC.h"
#include "model/kinds/KavioDesktopFolder.h"
#include "picture/edit/MPicMng.h"
#include "platform/files/FileAction.h"

namespace kavio {

namespace {

const QString kAppStartupSender = QStringLiteral("KavioApp");
const QString kGuard = QStringLiteral("App.InitKavio:");
// Previews of files from this size on go through the thumbnail pool; later
// versions lowered the bound, and larger stored values are capped.
constexpr int64_t kPreviewPoolMinSize = 131072;

} // namespace

// Asks the key state set with SetKeyState when there is one, otherwise the system's, so a test can
// start with or without the key held.
bool KavioApplication::IsSpaceHeldAtLaunch() const {
    const auto keys = keys_ ? keys_ : SystemKeyState();
    return keys->SpaceDown();
}

bool KavioApplication::IsOptionHeldAtLaunch() const {
    const auto keys = keys_ ? keys_ : SystemKeyState();
    return keys->OptionDown();
}

// Run answers false when nothing is installed under the name, which only leaves a log line.
// Whatever an operation throws is logged under guardText and stops here, so the caller's next step
// still runs. SaveKavio relies on this for the saves at quit as well.
void KavioApplication::RunGuardedStep(const QString& guardText, const QString& name) {
    try {
        if (!AppManagers::Run(name))
            LogMng::AddToLog(kAppStartupSender, name + QStringLiteral(": not part of this build, skipped"));
    } catch (const std::exception& e) {
        ErrMng::LogError(guardText, e);
    } catch (...) {
        ErrMng::LogError(guardText, QStringLiteral("an exception of unknown type"));
    }
}

// Returning early, on a quit chosen in the opening options, leaves PrIsInited false;
// Event_CancelClose then neither asks nor saves, and QuitKavio stops after ending the scripts.
void KavioApplication::InitKavio() {
    if (quitRequested_) return;
    bool splashShown = false;
    // Holds an exception from outside the guarded steps until the splash has been told and
    // PrIsInited is set; only then is it thrown on.
    std::exception_ptr escaped;
    try {
        // Comes before InitAppPref because the options may delete or move the settings folder,
        // which must happen before the preferences are opened.
        if (options_.showOptions || IsSpaceHeldAtLaunch()) {
            LogMng::AddToLog(kAppStartupSender, QStringLiteral("起動オプションを表示します"));
            if (RunOpeningOption()) return;
        }
        if (options_.debugLog || IsOptionHeldAtLaunch()) LogMng::SetLogMng_ShouldShowLog(true);
        LogMng::AddToLog(kAppStartupSender, QStringLiteral("起動処理を開始します"));
        LogMng::AddToLog(kAppStartupSender, QStringLiteral("初期化：鈴舟基本サービス"));
        RunGuardedStep(kGuard + QStringLiteral("AppQuitLocker.Init"), QStringLiteral("AppQuitLocker.Init"));
        RunGuardedStep(kGuard + QStringLiteral("InitAppPref"), QStringLiteral("InitAppPref"));
        // The home folder and the Desktop are asked of their disk once,
        // here: after the start the main thread takes these answers.
        SpFolders::HomeFolder();
        KavioDesktopFolder::DesktopFolderItem();
        // Needs InitAppPref to have run, as both versions are compared through the preferences.
        // The migration comes before the manager steps, so those find the lowered value.
        if (AppPref::LastOpenVer() < VersionNum()) OnVersionUp(AppPref::LastOpenVer());
        const int64_t lastVersion = AppPref::LastOpenVer();
        if (lastVersion < VersionNum()) {
            // Set before the splash is called, so that AppInited is still sent if ShowWithVerInfo
            // throws.
            splashShown = true;
            if (const auto splash = AppManagers::CurrentSplash()) splash->ShowWithVerInfo(lastVersion);
        }
        for (const AppManagers::StartupStep& step : AppManagers::kStartupSteps) {
            if (step.logLine) LogMng::AddToLog(kAppStartupSender, QString::fromUtf8(step.logLine));
            const QString name = QString::fromLatin1(step.name);
            RunGuardedStep(kGuard + name, name);
        }
        LogMng::AddToLog(kAppStartupSender, QStringLiteral("初期化処理を完了しました"));
    } catch (...) {
        escaped = std::current_exception();
    }
    if (splashShown) {
        if (const auto splash = AppManagers::CurrentSplash()) splash->AppInited();
    }
    PrIsInited = true;
    if (escaped) std::rethrow_exception(escaped);
}

// True means that the quit has been requested and InitKavio must stop; false lets the start go on
// with whatever was changed here.
bool KavioApplication::RunOpeningOption() {
    int64_t code = 0;
    if (openingChooser_) {
        code = openingChooser_();
    } else {
        WinKavioOpeningOption window;
        window.exec();
        code = window.GetResult();
    }
    const QString settings = SpFolders::AppPrefFolder();
    switch (code) {
    case 1:
        // Start afresh: the preferences are opened after this.
        if (!settings.isEmpty()) FileAction::DeleteFolder(FolderItem(settings), false);
        return false;
    case 2: {
        // The action (default) button is Cancel.
        if (ModMessage::Msg_ShowMessage(MC::Msg_App_DeletePrefs(), MC::Msg_App_DeletePrefsDet(), MC::Cancel(),
                                        MC::Execute(), 3))
            return false;
        // Only the settings go to the trash: the program itself belongs to
        // the package manager, and its folders are shared with other programs.
        const int moved = settings.isEmpty() ? 0 : FileAction::MoveFilesToTrash({FolderItem(settings)});
        MessageRequest finished;
        // Zero stands for success and also covers an empty settings path, where there was nothing
        // to move.
        if (moved == 0) {
            finished.message = MC::Msg_App_DeleteFinished();
        } else {
            // Left where they are: say so, and where, rather than that they went.
            finished.message = MC::FillMsg(MC::Msg_Fail(), MC::Act_MoveToTrash());
            finished.explanation = settings;
        }
        finished.action = MC::OK();
        if (const auto prompter = ModMessage::CurrentPrompter()) prompter->ShowMessage(finished);
        QuitAtStartUp();
        return true;
    }
    case 3:
        LogMng::SetLogMng_ShouldShowLog(true);
        MPicMng::SetDebug();
        // Runs without a guard: an exception leaves through InitKavio's catch and skips the
        // remaining start-up. With no such operation installed, nothing happens.
        AppManagers::Run(QStringLiteral("ShowCashView"));
        return false;
    case -1:
        QuitAtStartUp();
        return true;
    default:
        return false;
    }
}

void KavioApplication::QuitAtStartUp() {
    // Makes a later InitKavio return at once, whether or not the exit has taken effect by then.
    quitRequested_ = true;
    if (exit_)
        exit_(0);
    else
        QApplication::exit(0);
}

void KavioApplication::OnVersionUp(int64_t lastVersion) {
    // Runs only when the start crosses from 475 or earlier to 476 or later: 470 to 480 migrates,
    // 476 to 480 does not. A first start, with lastVersion 0, passes too.
    if (VersionNum() < 476 || lastVersion > 475) return;
    const QString key = QString::fromLatin1(AppPref::Keys::KavioFolder);
    const DictionaryRef dict = AppPref::AppPref_GetDict(key);
    if (!dict) return;
    const int64_t value =
        DictionaryServices::GetValue(dict, QStringLiteral("LoadPreviewWithGCDMinSize"), Variant(int64_t(0))).IntegerValue();
    // Only larger values are lowered: 1048576 becomes 131072, while 65536 stays. A missing entry
    // reads as 0 and so is not written.
    if (value <= kPreviewPoolMinSize) return;
    LogMng::AddToLog(QStringLiteral("App.OnVersionUp"), QStringLiteral("Update LoadPreviewWithGCDMinSize %1 to %2")
                                                           .arg(value)
                                                           .arg(kPreviewPoolMinSize));
    dict->SetValue(QStringLiteral("LoadPreviewWithGCDMinSize"), Variant(kPreviewPoolMinSize));
    // Hands the changed dictionary back to the preferences under the same key; the file itself is
    // written by the SaveAppPref step at quit.
    AppPref::AppPref_SetDict(key, dict);
}

} // namespace kavio
