/*
 * Ties a menu item to a settings document on disk. Binding stores the document, the enabling pass
 * looks only at whether one is stored, and GetPluginObj asks the disk again when a plug-in is
 * wanted.
 */
#include "scripting/plugins/PicturePluginMenu.h"

#include "scripting/plugins/GraphicsPlugin.h"

namespace kavio {

namespace {

bool IsSettingDocumentName(const QString& name) { return name.endsWith(QStringLiteral(".ppref"), Qt::CaseInsensitive); }

} // namespace

PicturePluginMenu::PicturePluginMenu(QObject* parent) : MenuItem(parent) {}

void PicturePluginMenu::SetPluginFile(const FolderItem& item) {
    if (item.IsNull() || !item.Exists()) return;
    FolderItem candidate;
    if (item.IsFolder()) {
        candidate = item.Child(QString::fromLatin1(GraphicsPlugin::kSettingFileName));
        SetCaption(item.DisplayName());
    } else {
        candidate = item;
        SetCaption(item.Parent().DisplayName());
    }
    if (IsSettingDocumentName(candidate.Name())) PluginFile = candidate;
}

std::shared_ptr<GraphicsPlugin> PicturePluginMenu::GetPluginObj() const {
    if (PluginFile.IsNull() || !PluginFile.Exists() || !IsSettingDocumentName(PluginFile.Name())) return nullptr;
    return std::make_shared<GraphicsPlugin>(PluginFile);
}

void PicturePluginMenu::Event_EnableMenu() {
    const bool bound = !PluginFile.IsNull();
    // First: a hidden QAction answers disabled whatever it was told.
    setVisible(bound);
    setEnabled(false);
    EnableMenuHook();
    // After the reset above, isEnabled() can be true only through the hook, so a binding alone
    // leaves the item disabled at this point.
    setEnabled(isEnabled() && bound);
}

} // namespace kavio
