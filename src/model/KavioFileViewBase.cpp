/*
 * Holds one factory for the whole process under a mutex; Create copies it and calls the copy
 * unlocked, and makes a plain cell when there is no factory or it returns null.
 */
#include "model/KavioFileViewBase.h"

#include <mutex>

namespace kavio {

namespace {

std::mutex gFactoryMutex;
KavioFileViewBase::Factory gFactory;

} // namespace

void KavioFileViewBase::SetFactory(Factory factory) {
    std::lock_guard lock(gFactoryMutex);
    gFactory = std::move(factory);
}

std::shared_ptr<KavioFileViewBase> KavioFileViewBase::Create() {
    Factory factory;
    {
        std::lock_guard lock(gFactoryMutex);
        factory = gFactory;
    }
    if (factory) {
        if (auto view = factory()) return view;
    }
    return std::make_shared<KavioFileViewBase>();
}

} // namespace kavio
