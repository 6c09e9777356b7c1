/*
 * A line edit that drives a floating result list while the user types. A text change opens a list
 * or reuses the open one and starts a search in it; the list reports back through OnFocus, OnSel
 * and OnCancel, which turn its reports into signals. searchWin_ is the state they share: a
 * QPointer, so it turns null by itself when the list is destroyed, and it is cleared before a
 * choice or a cancel is announced. lastChangedText_ decides whether a key may go to the list. An
 * event filter on the top-level window closes the list along with that window.
 */
#include "search/IncrementalFileSearch.h"

#include "core/errors/ErrMng.h"
#include "core/input/KeyTranslator.h"
#include "core/threads/MivoCallback.h"
#include "search/WinSearchResultList.h"

#include <QtGui/QCursor>
#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>

namespace kavio {

namespace {

// The keys an open list takes: up, down, Return, Escape.
bool IsSearchListKey(const QString& key) {
    if (key.size() != 1) return false;
    const char16_t c = key.at(0).unicode();
    return c == KeyTranslator::kUp || c == KeyTranslator::kDown || c == KeyTranslator::kReturn ||
           c == KeyTranslator::kEscape;
}

} // namespace

IncrementalFileSearch::IncrementalFileSearch(QWidget* parent) : QLineEdit(parent) {
    setFrame(true);
    setClearButtonEnabled(false);
    setPlaceholderText(QString());
    setMaxLength(32767);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::white);
    setPalette(palette);
    connect(this, &QLineEdit::textChanged, this, [this] { Event_TextChange(); });
}

IncrementalFileSearch::~IncrementalFileSearch() {
    // The lists go with the field, silently, once control is back in the
    // event loop: one of them may be inside its own call.
    for (WinSearchResultList* list : findChildren<WinSearchResultList*>(Qt::FindDirectChildrenOnly)) {
        // Taking the list out of the field's children keeps the QObject destructor from deleting
        // it on the spot; deleteLater then does it from the event loop.
        list->hide();
        list->setParent(nullptr);
        list->deleteLater();
    }
}

WinSearchResultList* IncrementalFileSearch::SearchWin() const { return searchWin_.data(); }

// A closed list can live on for a while, so a non-null pointer alone does not mean an open list.
bool IncrementalFileSearch::ListOpen() const { return searchWin_ && !searchWin_->IsClosed(); }

// ---------------------------------------------------------------- the list

void IncrementalFileSearch::OpenResultWindow() {
    if (ListOpen()) return;
    if (searchWin_) searchWin_->close();
    // Owned by the field (a child window): it goes when the field goes.
    searchWin_ = new WinSearchResultList(this);
    searchWin_->InitDefaultProvider(TargetFolder);
    // The callbacks name their targets as text, so renaming OnFocus, OnSel or OnCancel means
    // changing these strings too. They are set before ShowAt, so the list can report from the
    // moment it is shown.
    searchWin_->OnFocus = MivoCallback::New(this, QStringLiteral("OnFocus"), {}, true);
    searchWin_->OnSelect = MivoCallback::New(this, QStringLiteral("OnSel"), {}, true);
    searchWin_->OnCancel = MivoCallback::New(this, QStringLiteral("OnCancel"), {}, true);
    const QPoint corner = mapToGlobal(QPoint(0, height()));
    searchWin_->ShowAt(corner.x(), corner.y(), this);
}

void IncrementalFileSearch::OnFocus() {
    if (!searchWin_) return;
    Q_EMIT SearchFocused(searchWin_->GetSelected(), searchWin_->GetSelectedType());
}

void IncrementalFileSearch::OnSel() {
    if (!searchWin_) return;
    const KavioFileRef item = searchWin_->GetSelected();
    const QString key = searchWin_->GetSelectedType();
    // The item and key are read first, since the list is out of reach afterwards. Clearing the
    // pointer before the signal means a slot that changes the text gets a new list, not the one
    // just decided.
    searchWin_ = nullptr;
    Q_EMIT SearchSelected(item, key);
}

void IncrementalFileSearch::OnCancel() {
    if (!searchWin_) return;
    searchWin_ = nullptr;
    Q_EMIT SearchCanceled();
}

// ---------------------------------------------------------------- events

void IncrementalFileSearch::Event_TextChange() {
    const QString current = text();
    try {
        if (!ListOpen()) {
            if (current.isEmpty()) return;
            OpenResultWindow();
        }
        if (current.isEmpty()) {
            searchWin_->CancelAndClose();
        } else {
            searchWin_->DoSearch(current);
        }
    } catch (...) {
        ErrMng::LogError(QStringLiteral("IncFFileSearch"), QStringLiteral("err : TextChange : text=") + text());
    }
    Q_EMIT TextChange();
    // Set after the signal and read afresh from the field, so a slot of TextChange that alters the
    // text does not leave an outdated value here.
    lastChangedText_ = text();
}

bool IncrementalFileSearch::Event_KeyDown(const QString& key) {
    // A key while the text is not the one last handled belongs to the
    // field's own editing.
    if (text() != lastChangedText_) return false;
    if (searchWin_ && IsSearchListKey(key)) {
        // The list is held for the call: choosing or cancelling drops the
        // field's pointer.
        const QPointer<WinSearchResultList> list = searchWin_;
        switch (key.at(0).unicode()) {
        case KeyTranslator::kUp: list->SelUp(); break;
        case KeyTranslator::kDown: list->SelDown(); break;
        case KeyTranslator::kReturn: list->DecideAndClose(); break;
        default: list->CancelAndClose(); break;
        }
        return true;
    }
    return keyDownHandler_ ? keyDownHandler_(key) : false;
}

void IncrementalFileSearch::Event_LostFocus() {
    if (searchWin_ && searchWin_->IsInited()) {
        // The test below adds the full width to the left edge: a frame at x 100 that is 200 wide
        // takes pointers from 100 to 300, one pixel past QRect::right().
        const QRect area = searchWin_->frameGeometry();
        const QPoint pointer = QCursor::pos();
        // Edges count as inside.
        const bool inside = pointer.x() >= area.left() && pointer.x() <= area.left() + area.width() &&
                            pointer.y() >= area.top() && pointer.y() <= area.top() + area.height();
        if (!inside) searchWin_->CancelAndClose();
    }
    Q_EMIT LostFocus();
}

void IncrementalFileSearch::Event_Close() {
    if (searchWin_) {
        WinSearchResultList* list = searchWin_;
        // The pointer is cleared and OnCancel dropped before close(), so whatever closing sets off
        // finds no list here to report as cancelled.
        searchWin_ = nullptr;
        list->OnCancel = nullptr;
        list->close();
    }
    Q_EMIT Close();
}

void IncrementalFileSearch::keyPressEvent(QKeyEvent* event) {
    const QString key = KeyTranslator::Key(*event);
    if (!key.isEmpty() && Event_KeyDown(key)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool IncrementalFileSearch::event(QEvent* event) {
    // The list's keys stay with the field while it has a list, before any
    // shortcut of the window sees them.
    if (event->type() == QEvent::ShortcutOverride && searchWin_ && text() == lastChangedText_) {
        // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press, which
        // then reaches Event_KeyDown. The text condition above is the same as there, so a key is
        // not claimed that Event_KeyDown would leave to editing.
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsSearchListKey(KeyTranslator::Key(*key))) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void IncrementalFileSearch::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // The insertion point at the end, nothing selected.
    deselect();
    setCursorPosition(int(text().size()));
}

void IncrementalFileSearch::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    Event_LostFocus();
}

void IncrementalFileSearch::showEvent(QShowEvent* event) {
    QLineEdit::showEvent(event);
    // Done on each show, because the field may have been moved to another window since the last
    // one; Open is sent only the first time.
    WatchWindow();
    if (opened_) return;
    opened_ = true;
    Q_EMIT Open();
}

void IncrementalFileSearch::WatchWindow() {
    QWidget* top = window();
    if (top == watchedWindow_) return;
    // The old window's filter goes first, otherwise closing a window the field has left would
    // still close its list.
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = top;
    if (top && top != this) top->installEventFilter(this);
}

bool IncrementalFileSearch::eventFilter(QObject* watched, QEvent* event) {
    // The event is not swallowed: it goes on to the base class, and the window closes as usual.
    if (watched == watchedWindow_ && event->type() == QEvent::Close) Event_Close();
    return QLineEdit::eventFilter(watched, event);
}

} // namespace kavio
