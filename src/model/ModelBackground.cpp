#include "model/ModelBackground.h"

#include <mutex>

namespace kavio::ModelBackground {

namespace {

std::mutex gMutex;
std::shared_ptr<TaskMng> gManager;

} // namespace

std::shared_ptr<TaskMng> BackGround() {
    std::lock_guard<std::mutex> lock(gMutex);
    if (!gManager) {
        gManager = TaskMng::Create(1, 5);
        gManager->SetShouldShowTaskViewer(true);
    }
    return gManager;
}

void SetBackGround(std::shared_ptr<TaskMng> manager) {
    std::lock_guard<std::mutex> lock(gMutex);
    gManager = std::move(manager);
}

} // namespace kavio::ModelBackground
