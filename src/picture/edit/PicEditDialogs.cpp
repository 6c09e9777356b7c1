/*
 * Holds the dialog factories in guarded slots and makes dialogs from them on request. A request
 * copies its factory under the lock, calls the copy with the lock released, and passes the result
 * through Made, which logs a missing dialog.
 */
#include "picture/edit/PicEditDialogs.h"

#include "core/errors/ErrMng.h"

#include <map>
#include <mutex>

namespace kavio::PicEditDialogs {

namespace {

std::mutex gPicEditDialogsMutex;
// Keys compare ignoring case, as the edit-settings table's names do.
std::map<QString, SettingFactory> gSettingFactories;
TurnFactory gTurnFactory;
FilterFactory gFilterFactory;

QString Key(const QString& name) { return name.toCaseFolded(); }

template <class Dialog>
std::unique_ptr<Dialog> Made(std::unique_ptr<Dialog> dialog, const QString& name, const QString& sender) {
    // Covers both a missing factory and a factory that answered nullptr; the caller gets nullptr
    // either way.
    if (!dialog) ErrMng::LogError(sender, QStringLiteral("ERROR@Setting: no dialog ") + name);
    return dialog;
}

// A dialog from the factory in `slot` (read under the lock, called outside).
template <class Dialog>
std::unique_ptr<Dialog> FromFactory(const std::function<std::unique_ptr<Dialog>()>& slot, const QString& name,
                                    const QString& sender) {
    std::function<std::unique_ptr<Dialog>()> factory;
    {
        std::lock_guard lock(gPicEditDialogsMutex);
        factory = slot;
    }
    return Made(factory ? factory() : nullptr, name, sender);
}

} // namespace

SettingFactory SetSettingDialogFactory(const QString& name, SettingFactory factory) {
    std::lock_guard lock(gPicEditDialogsMutex);
    // A name seen for the first time gets an empty slot here, so the swap hands back an empty
    // function. Removing a factory leaves its key with an empty function, which NewSettingDialog
    // treats like a missing key.
    SettingFactory& slot = gSettingFactories[Key(name)];
    std::swap(slot, factory);
    return factory;
}

TurnFactory SetTurnDialogFactory(TurnFactory factory) {
    std::lock_guard lock(gPicEditDialogsMutex);
    std::swap(gTurnFactory, factory);
    return factory;
}

FilterFactory SetFilterDialogFactory(FilterFactory factory) {
    std::lock_guard lock(gPicEditDialogsMutex);
    std::swap(gFilterFactory, factory);
    return factory;
}

std::unique_ptr<PicEditSettingExecutable> NewSettingDialog(const QString& name, const QString& sender) {
    SettingFactory factory;
    {
        // The factory runs after this block, so it may itself install factories or ask for another
        // dialog without deadlocking on the mutex.
        std::lock_guard lock(gPicEditDialogsMutex);
        const auto found = gSettingFactories.find(Key(name));
        if (found != gSettingFactories.end()) factory = found->second;
    }
    return Made(factory ? factory() : nullptr, name, sender);
}

std::unique_ptr<PicEditTurnDialog> NewTurnDialog(const QString& sender) {
    // The slot goes in by reference and is not read here; passing it by value would copy it before
    // FromFactory holds the lock.
    return FromFactory(gTurnFactory, QStringLiteral("TurnPictureWithRadian"), sender);
}

std::unique_ptr<PicEditFilterDialog> NewFilterDialog(const QString& sender) {
    return FromFactory(gFilterFactory, FilterCustom(), sender);
}

} // namespace kavio::PicEditDialogs
