#include "picture/edit/PicEditDialogs.h"

#include "core/errors/ErrMng.h"

#include <map>
#include <mutex>

namespace kavio::PicEditDialogs {

namespace {

std::mutex gMutex;
// Keys compare ignoring case, as the edit-settings table's names do.
std::map<QString, SettingFactory> gSettingFactories;
TurnFactory gTurnFactory;

QString Key(const QString& name) { return name.toCaseFolded(); }

template <class Dialog>
std::unique_ptr<Dialog> Made(std::unique_ptr<Dialog> dialog, const QString& name, const QString& sender) {
    if (!dialog) ErrMng::LogError(sender, QStringLiteral("ERROR@Setting: no dialog ") + name);
    return dialog;
}

} // namespace

SettingFactory SetSettingDialogFactory(const QString& name, SettingFactory factory) {
    std::lock_guard lock(gMutex);
    SettingFactory& slot = gSettingFactories[Key(name)];
    std::swap(slot, factory);
    return factory;
}

TurnFactory SetTurnDialogFactory(TurnFactory factory) {
    std::lock_guard lock(gMutex);
    std::swap(gTurnFactory, factory);
    return factory;
}

std::unique_ptr<PicEditSettingExecutable> NewSettingDialog(const QString& name, const QString& sender) {
    SettingFactory factory;
    {
        std::lock_guard lock(gMutex);
        const auto found = gSettingFactories.find(Key(name));
        if (found != gSettingFactories.end()) factory = found->second;
    }
    return Made(factory ? factory() : nullptr, name, sender);
}

std::unique_ptr<PicEditTurnDialog> NewTurnDialog(const QString& sender) {
    TurnFactory factory;
    {
        std::lock_guard lock(gMutex);
        factory = gTurnFactory;
    }
    return Made(factory ? factory() : nullptr, QStringLiteral("TurnPictureWithRadian"), sender);
}

} // namespace kavio::PicEditDialogs
