/*
 * Holds two task managers, each built at its first use unless one was installed before.
 */
#include "model/ModelBackground.h"

#include "runtime/LazyShared.h"

namespace kavio::ModelBackground {

namespace {

LazyShared<TaskMng> gManager;
LazyShared<TaskMng> gSaves;

} // namespace

std::shared_ptr<TaskMng> BackGround() {
    return gManager.Get([] {
        auto manager = TaskMng::Create(1, 5);
        manager->SetShouldShowTaskViewer(true);
        return manager;
    });
}

// References handed out earlier keep the old manager alive; the one for saves is not affected.
void SetBackGround(std::shared_ptr<TaskMng> manager) {
    gManager.Set(std::move(manager));
}

std::shared_ptr<TaskMng> Saves() {
    return gSaves.Get([] {
        auto manager = TaskMng::Create(1, TaskMng::kUserWaits);
        manager->SetShouldShowTaskViewer(true);
        return manager;
    });
}

} // namespace kavio::ModelBackground
