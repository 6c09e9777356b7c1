/*
 * Binds a method name and an item name to a fresh target object; when the callback fires, both
 * bodies go through one lookup that selects the item, and its number decides whether renaming
 * follows.
 */
#include "folderview/commands/ofi/ViewerOFICallbacks.h"

#include "folderview/commands/ofi/ViewerOptionalFuncsInterface.h"

namespace kavio::ViewerOptionalFuncsInterface {

namespace {
MivoCallbackRef MakeCallback(const ViewerInterfaceRef& viewer, const char* method, const QString& name) {
    auto target = std::make_shared<ViewerOFICallbacks>(viewer);
    // The method travels as text, which the compiler can't check against the class: renaming
    // PasteImg or CreateFolder means changing the strings below too. The one-element list matches
    // their single parameter.
    return MivoCallback::New(CallbackTarget(target), QString::fromLatin1(method), {Variant(name)}, false);
}
} // namespace

ViewerOFICallbacks::ViewerOFICallbacks(ViewerInterfaceRef viewer) : VIF(std::move(viewer)) {}

MivoCallbackRef ViewerOFICallbacks::CreateCallback_PasteImg(const ViewerInterfaceRef& viewer, const QString& name) {
    return MakeCallback(viewer, "PasteImg", name);
}

MivoCallbackRef ViewerOFICallbacks::CreateCallback_CreateFolder(const ViewerInterfaceRef& viewer,
                                                                const QString& name) {
    return MakeCallback(viewer, "CreateFolder", name);
}

int ViewerOFICallbacks::PrSelectByName(const QString& name) {
    if (!VIF || name.isEmpty()) return 0;
    // Items are numbered from 1, which leaves 0 free to mean no match.
    const int index = VIF->Folder()->GetItemNum(name, 1);
    if (index == 0) return 0;
    VIF->SelectAtNum(index, false, true);
    return index;
}

void ViewerOFICallbacks::PasteImg(const QString& name) { PrSelectByName(name); }

void ViewerOFICallbacks::CreateFolder(const QString& name) {
    const int index = PrSelectByName(name);
    // 0 also stands for a null VIF, so this return has to come before VIF is used below.
    if (index == 0) return;
    // The user names the new folder at once, starting from its own name.
    ViewerOFI_EditName(VIF, VIF->Folder()->GetContentsAtNum(index), QString());
}

} // namespace kavio::ViewerOptionalFuncsInterface
