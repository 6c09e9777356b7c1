/*
 * Carries a plug-in's script from the settings dialog to a worker and runs it there on a picture.
 * SettingRequested stores the script, RunPictureTask copies it and runs it, and TaskCanceledEdit
 * reaches the runner through running_. The two archive methods move the script and folder into
 * another task, which then runs without a plug-in object. One mutex guards the script, the folder
 * and the runner pointer.
 */
#include "scripting/plugins/TPicEditExecuteImgPlugin.h"

#include "core/archive/ArchiveService.h"
#include "messages/MC.h"
#include "picture/edit/PicEditClasses.h"
#include "scripting/KavioScriptMng.h"
#include "scripting/KavioZBScript.h"
#include "scripting/plugins/GraphicsPlugin.h"

namespace kavio {

TPicEditExecuteImgPlugin::TPicEditExecuteImgPlugin(const Picture& picture, std::shared_ptr<GraphicsPlugin> plugin)
    : paramPlug_(std::move(plugin)), paramP_(picture) {
    RegisterClass();
    if (paramPlug_) pluginDir_ = paramPlug_->GetPluginDirectory();
    SetTaskName(MC::RunScript());
}

TPicEditExecuteImgPlugin::~TPicEditExecuteImgPlugin() = default;

void TPicEditExecuteImgPlugin::RegisterClass() {
    // The constructor calls this too, so the flag keeps a second task, on whichever thread it is
    // made, from registering the class again.
    static std::once_flag once;
    std::call_once(once, [] {
        PicEditClasses::RegisterClasses();
        ArchiveService::RegisterClass<TPicEditExecuteImgPlugin>(2007, QStringLiteral("TPicEditExecuteImgPlugin"));
    });
}

QString TPicEditExecuteImgPlugin::ParamSource() const {
    std::lock_guard lock(mutex_);
    return paramSource_;
}

FolderItem TPicEditExecuteImgPlugin::PluginDir() const {
    std::lock_guard lock(mutex_);
    return pluginDir_;
}

bool TPicEditExecuteImgPlugin::SettingRequested(const Picture& picture) {
    if (!paramPlug_) return false;
    const bool go = paramPlug_->OpenSettingWindow(picture);
    // The lock is taken only after the dialog has closed, so readers of the script do not wait for
    // the user. A refused dialog leaves the earlier script as it was.
    if (go) {
        std::lock_guard lock(mutex_);
        paramSource_ = paramPlug_->GetSource();
    }
    return go;
}

Picture TPicEditExecuteImgPlugin::RunPictureTask(const Picture& picture) {
    SetTaskInfo(MC::Prepareing_r());
    SetProgress(-1);
    const Picture target = paramP_.TakeOr(picture);
    const QString source = ParamSource();
    if (source.isEmpty() || !target) {
        SetErrorCode(ErrorNoPicture);
        return nullptr;
    }
    // The context takes this thread's target picture when the runner is made.
    const KavioScriptMng::ScopedTargetPicture scope(target);
    KavioZBScript runner(QStringLiteral("Graphics"));
    runner.SetSource(source);
    runner.SetSourceDirectory(PluginDir());
    {
        std::lock_guard lock(mutex_);
        running_ = &runner;
    }
    // Declared after the runner and so destroyed before it: running_ is cleared on every return
    // and on an exception while the runner still exists.
    struct Unregister {
        TPicEditExecuteImgPlugin* task;
        ~Unregister() {
            std::lock_guard lock(task->mutex_);
            task->running_ = nullptr;
        }
    } unregister{this};
    // A cancel that came before the runner was there.
    if (CancelFlag().load()) runner.RequestInterrupt();
    runner.Run();
    if (runner.Failed()) {
        // Not compiled, stopped by an error or interrupted: the picture is
        // not a result.
        SetErrorCode(ErrorEditRaised);
        return nullptr;
    }
    paramP_.Forget();
    return target;
}

void TPicEditExecuteImgPlugin::TaskCanceledEdit() {
    // The lock is held through the call because Unregister needs it too, so the runner cannot be
    // destroyed in the middle of the interrupt request.
    std::lock_guard lock(mutex_);
    if (running_) running_->RequestInterrupt();
}

DictionaryRef TPicEditExecuteImgPlugin::ArchiveTask() const {
    std::lock_guard lock(mutex_);
    DictionaryRef d = Dictionary::Create();
    d->SetValue(QStringLiteral("Class:TPicEditExecuteImgPlugin"), true);
    d->SetValue(QStringLiteral("ParamSource"), paramSource_);
    // The path as the bytes it is, so any folder name comes back.
    d->SetValue(QStringLiteral("PluginDir"), Variant::FromBytes(pluginDir_.PathBytes()));
    d->SetValue(QStringLiteral("ArchiveInfoText"), QStringLiteral("KavioZBScript:Graphics"));
    return d;
}

void TPicEditExecuteImgPlugin::InitTaskWithArchive(const DictionaryRef& settings) {
    if (!settings || !settings->HasKey(QStringLiteral("Class:TPicEditExecuteImgPlugin"))) return;
    // Both entries are there in every archive this class writes: a missing
    // one raises (KeyNotFoundException) to the caller.
    const QString source = settings->Value(QStringLiteral("ParamSource")).StringValue();
    const FolderItem folder = FolderItem::FromNativeBytes(settings->Value(QStringLiteral("PluginDir")).ToBytes());
    // Both values are read before this point, so a missing entry raises with the task's script and
    // folder still unchanged.
    std::lock_guard lock(mutex_);
    paramSource_ = source;
    pluginDir_ = folder;
}

} // namespace kavio
