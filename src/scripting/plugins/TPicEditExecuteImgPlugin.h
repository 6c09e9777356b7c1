// TPicEditExecuteImgPlugin: the picture edit that runs a graphics plug-in's
// script on a picture. Made by a plug-in menu item's handler with the
// plug-in; its settings step (main thread) runs the plug-in's settings
// dialog and takes the script with the chosen values ahead of it. Run on a
// worker, the script draws in place on the picture through the graphics
// context ("Graphics", the picture as this thread's target picture), with
// the plug-in's folder as its source directory, and the drawn picture is the
// result.
//
// Failures: no script text or no picture, error code 4; a script that did
// not compile or stopped with a run-time error (the runner reports it once),
// or any failure of the run, error code 10000 and no result, so a batch
// never saves a half-drawn picture over the user's file. A cancel request
// interrupts the running script.
//
// Archive (class number 2007): "Class:TPicEditExecuteImgPlugin",
// "ParamSource", "PluginDir" (the folder's path bytes), "ArchiveInfoText"
// ("KavioZBScript:Graphics"). A copy carries only the script and the folder:
// it never asks for settings and edits the picture its run is given.
//
// Threads: as PicEditTask; the script and folder are set before the task is
// queued and read under a lock.
#pragma once

#include "picture/edit/PicEditTask.h"
#include "runtime/FolderItem.h"

#include <memory>
#include <mutex>

namespace kavio {

class GraphicsPlugin;
class KavioZBScript;

class TPicEditExecuteImgPlugin : public PicEditTask {
public:
    TPicEditExecuteImgPlugin() : TPicEditExecuteImgPlugin(nullptr, nullptr) {}
    TPicEditExecuteImgPlugin(const Picture& picture, std::shared_ptr<GraphicsPlugin> plugin);
    ~TPicEditExecuteImgPlugin() override;

    QString FullTypeName() const override { return QStringLiteral("TPicEditExecuteImgPlugin"); }

    QString ParamSource() const;
    FolderItem PluginDir() const;
    std::shared_ptr<GraphicsPlugin> ParamPlug() const { return paramPlug_; }

    // Registers the class with the archive service (class number 2007).
    static void RegisterClass();

protected:
    Picture RunPictureTask(const Picture& picture) override;
    bool SettingRequested(const Picture& picture) override;
    DictionaryRef ArchiveTask() const override;
    void InitTaskWithArchive(const DictionaryRef& settings) override;
    void TaskCanceledEdit() override;

private:
    std::shared_ptr<GraphicsPlugin> paramPlug_;
    HeldPicture paramP_;
    mutable std::mutex mutex_; // guards the members below
    QString paramSource_;
    FolderItem pluginDir_;
    KavioZBScript* running_ = nullptr; // the runner of the run under way
};

} // namespace kavio
