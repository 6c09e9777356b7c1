/*
 * Supplies neutral defaults for a thumbnail panel and funnels Qt events into a few overridable
 * hooks. Key presses and input-method text both pass through Event_KeyDown and PostKeyEvent to
 * PostKey, while closeEvent goes through CloseOnce to Event_Close. The hooks depend on the folder
 * pointer, so SetFolder and Event_Close each fix when it changes relative to them.
 */
#include "folderview/panels/KavioPanelBase.h"

#include "core/errors/ErrMng.h"
#include "core/input/KeyTranslator.h"
#include "viewers/HistorySearchHook.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>

namespace kavio {

KavioPanelBase::KavioPanelBase(QWidget* parent) : QWidget(parent) {
    // The full-width space of an input method comes as committed text.
    setAttribute(Qt::WA_InputMethodEnabled, true);
}

// Does not call CloseOnce: virtual calls made here would no longer reach a subclass's hooks, so
// the most derived destructor has to do it.
KavioPanelBase::~KavioPanelBase() = default;

void KavioPanelBase::ChangeSize(int64_t) {}

void KavioPanelBase::ClosePanel() {}

int64_t KavioPanelBase::Count() { return folder_ ? folder_->Count() : 0; }

KavioFolderRef KavioPanelBase::CrFolder() {
    if (folder_) return folder_;
    ErrMng::LogError(QStringLiteral("KFVP"), QStringLiteral("無効なフォルダ要求です（エラーは回避されます）"));
    return KavioFolder::New(FolderItem(), nullptr, false);
}

int64_t KavioPanelBase::GetImgSize() { return 0; }

int64_t KavioPanelBase::GetXCount() { return 0; }

int64_t KavioPanelBase::GetYCount() { return 0; }

bool KavioPanelBase::PostKeyEvent(const QString& key) { return PostKey(key); }

void KavioPanelBase::Redraw() { update(); }

// Setting the same folder again still raises both hooks.
void KavioPanelBase::SetFolder(const KavioFolderRef& folder) {
    FolderReleased();
    folder_ = folder;
    FolderChanged();
    if (folder && folder->LastKnownExists()) HistorySearchHook::Add(folder->LastKnownTrueItem());
}

Coordinates::sRange KavioPanelBase::ViewRange() { return Coordinates::sRange{0, 0}; }

Picture KavioPanelBase::GetPreview() { return nullptr; }

bool KavioPanelBase::Event_KeyDown(const QString& key) { return PostKeyEvent(key); }

void KavioPanelBase::Event_Close() {
    folder_.reset();
    FolderReleased();
    Close();
}

void KavioPanelBase::CloseOnce() {
    if (closed_) return;
    // Set before the hooks run, so a Close hook that leads back here returns at once instead of
    // closing twice.
    closed_ = true;
    Event_Close();
}

void KavioPanelBase::keyPressEvent(QKeyEvent* event) {
    // Accepted whatever the handler answers: an ignored key would travel to
    // the window, which hands its keys to the panel again.
    event->accept();
    const QString key = KeyTranslator::Key(*event);
    if (!key.isEmpty()) Event_KeyDown(key);
}

void KavioPanelBase::inputMethodEvent(QInputMethodEvent* event) {
    event->accept();
    for (const QString& key : KeyTranslator::Keys(*event)) Event_KeyDown(key);
}

void KavioPanelBase::closeEvent(QCloseEvent* event) {
    CloseOnce();
    event->accept();
}

} // namespace kavio
