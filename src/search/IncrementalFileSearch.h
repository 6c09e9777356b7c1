// IncrementalFileSearch: the search field of a folder window's toolbar. It
// searches while the user types: the first letter opens the floating result
// list (WinSearchResultList) at the field's bottom-left corner, every later
// change of the text searches again, and emptying the text cancels the list.
// While a list is open, up and down move its selection, Return chooses and
// Escape cancels, the keyboard focus staying in the field all along.
//
// The host learns what happens through the field's signals:
// SearchFocused(file, kind) on every change of the list's selection,
// SearchSelected(file, kind) when a row is chosen (no file and "" for the
// no-result row), SearchCanceled when the list is cancelled. The kinds are
// "crdir" (an item of TargetFolder), "history" (a visited folder) and
// "spotlight" (found on the whole computer; no source fills it). Also
// TextChange once the list's search for a new text has begun (its rows come
// when the search answers, SearchFocused with them), LostFocus, Open (on
// first show) and Close (the field's window closed; its list closes without
// SearchCanceled). Keys the field does not use go to the host's key handler
// (SetKeyDownHandler), which answers whether it handled them; a key pressed
// while the text differs from the last one the field handled stays with the
// field's own editing.
//
// Losing the focus cancels the list only after the list window was activated
// once and when the pointer is outside it, so a click into the list still
// chooses its row.
//
// Main thread only. Failures of opening or searching are logged; the host's
// handlers' failures do not reach the list.
#pragma once

#include "model/KavioFolder.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLineEdit>
#include <functional>

namespace kavio {

class WinSearchResultList;

class IncrementalFileSearch : public QLineEdit {
    Q_OBJECT
public:
    explicit IncrementalFileSearch(QWidget* parent = nullptr);
    ~IncrementalFileSearch() override;

    // The folder whose items the next list shows as "crdir" entries.
    KavioFolderRef TargetFolder;

    // The host's key handler: answers true when it handled the key (a key
    // character as KeyTranslator gives it). Without one no key is handled.
    using KeyDownHandler = std::function<bool(const QString& key)>;
    void SetKeyDownHandler(KeyDownHandler handler) { keyDownHandler_ = std::move(handler); }

    // The field's list; null when there is none (also once a closed list is
    // gone).
    WinSearchResultList* SearchWin() const;

    // The field's events, as the text field raises them.
    bool Event_KeyDown(const QString& key);
    void Event_TextChange();
    void Event_LostFocus();
    void Event_Close();

Q_SIGNALS:
    void SearchFocused(const kavio::KavioFileRef& file, const QString& kind);
    void SearchSelected(const kavio::KavioFileRef& file, const QString& kind);
    void SearchCanceled();
    void TextChange();
    void LostFocus();
    void Open();
    void Close();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The targets of the list's callbacks.
    Q_INVOKABLE void OnFocus();
    Q_INVOKABLE void OnSel();
    Q_INVOKABLE void OnCancel();
    void OpenResultWindow();
    bool ListOpen() const;
    void WatchWindow();

    QPointer<WinSearchResultList> searchWin_;
    QString lastChangedText_;
    KeyDownHandler keyDownHandler_;
    QPointer<QWidget> watchedWindow_;
    bool opened_ = false;
};

} // namespace kavio
