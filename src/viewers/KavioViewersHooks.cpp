/*
 * Holds four replaceable services, each in a function-local static made on first use, so the order
 * in which start-up code registers them does not matter. The functions that call a service work on
 * a copy taken out of its slot, which keeps the function or history source alive even when the
 * call replaces it. With no history source the count is 0 and every path is empty.
 */
#include "viewers/KavioViewersHooks.h"

#include "viewers/HookSlot.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <memory>
#include <utility>

namespace kavio::KavioViewersHooks {

namespace {

const QString kKavioViewersHooksSender = QStringLiteral("KavioViewersMng");

HookSlot<OpenWithPromptHook>& OpenWithSlot() {
    static HookSlot<OpenWithPromptHook> slot;
    return slot;
}

std::shared_ptr<HistorySource>& HistorySlot() {
    static std::shared_ptr<HistorySource> source;
    return source;
}

HookSlot<MenuFinder>& FinderSlot() {
    static HookSlot<MenuFinder> slot;
    return slot;
}

HookSlot<OpenDocumentHook>& DocumentSlot() {
    static HookSlot<OpenDocumentHook> slot;
    return slot;
}

// A top-level widget that is itself the named menu wins over the menus inside it; findChild then
// searches its descendants at every depth.
QMenu* FindAmongTopLevelWidgets(const QString& name) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->objectName() == name) return menu;
        if (auto* menu = widget->findChild<QMenu*>(name)) return menu;
    }
    return nullptr;
}

} // namespace

void SetOpenWithPromptHook(OpenWithPromptHook hook) { OpenWithSlot().Set(std::move(hook)); }

// IsSet comes first because Get logs an error line when the slot is empty.
OpenWithPromptHook OpenWithPrompt() { return OpenWithSlot().IsSet() ? OpenWithSlot().Get(QString(), QString()) : OpenWithPromptHook(); }

void SetOpenDocumentHook(OpenDocumentHook hook) { DocumentSlot().Set(std::move(hook)); }

bool OpenDocument(const FolderItem& item) {
    const OpenDocumentHook hook =
        DocumentSlot().Get(kKavioViewersHooksSender, QStringLiteral("OpenDocument: no application to open ") + item.NativePath());
    if (!hook) return false;
    hook(item);
    return true;
}

void SetHistorySource(std::shared_ptr<HistorySource> source) { HistorySlot() = std::move(source); }

int64_t HistoryCount() {
    const std::shared_ptr<HistorySource> source = HistorySlot();
    return source ? source->Count() : 0;
}

QByteArray HistoryPathAtIndex(int64_t index) {
    const std::shared_ptr<HistorySource> source = HistorySlot();
    return source ? source->GetPathAtIndex(index) : QByteArray();
}

void SetMenuFinder(MenuFinder finder) { FinderSlot().Set(std::move(finder)); }

QMenu* FindMenu(const QString& name) {
    // A registered finder decides alone: its nullptr is returned as it is, without a search of the
    // widgets.
    if (FinderSlot().IsSet()) return FinderSlot().Get(kKavioViewersHooksSender, QString())(name);
    return FindAmongTopLevelWidgets(name);
}

} // namespace kavio::KavioViewersHooks
