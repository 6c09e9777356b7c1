/*
 * Ties one menu item to the filter read from a file, with visibility following whether a filter is
 * held.
 */
#include "picture/edit/PictureFilterMenu.h"

namespace kavio {

PictureFilterMenu::PictureFilterMenu(QObject* parent) : MenuItem(parent) {}

void PictureFilterMenu::SetFolderItem(const FolderItem& file) {
    auto filter = std::make_shared<PictureFilter>();
    // A failed read leaves this new filter at size 0, so the size test covers it.
    filter->InitWithFolderItem(file);
    if (filter->FilterSize() < 1) {
        filter_ = nullptr;
        setVisible(false);
        return;
    }
    filter_ = std::move(filter);
    SetCaption(file.DisplayName());
    setVisible(true);
}

void PictureFilterMenu::EnableMenu() {
    setEnabled(false);
    EnableMenuEvent();
    setEnabled(isEnabled() && filter_);
    setVisible(filter_ != nullptr);
}

} // namespace kavio
