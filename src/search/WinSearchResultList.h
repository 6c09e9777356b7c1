// WinSearchResultList: the small floating list under a folder window's search
// field while the user types. Each search asks the current-folder provider
// (at most 20 items) and the history provider (at most 10 folders) and lists
// the matches in groups, the current folder first, each row with the item's
// picture and display name and the group's title on the group's first row.
//
// The window floats and never takes the keyboard focus, which stays in the
// search field: the field drives the list (SelUp, SelDown, DecideAndClose,
// CancelAndClose). The pointer selects the row under it, a click chooses it.
// Every change of the selection calls OnFocus; a choice calls OnSelect and a
// cancel OnCancel, each just before the list closes. Once closed the list
// does nothing more (only GetSelected, GetSelectedType, IsClosed and IsInited
// still answer) and deletes itself when control is back in the event loop,
// so a callback that drops its owner's pointer never pulls it away from
// under its own call. The list closes by itself 15 seconds after its last
// fill or selection change (checked once a second, against an injectable
// clock), never before it was shown.
//
// Each row keeps its own result and group key, so a result left out because
// its file has vanished does not shift the keys of the rows below it.
//
// Main thread only; the searches run on workers. Failures of the providers'
// preparation reach the caller, a failed search is logged and lists no
// result; failures inside a callback's method stay there.
#pragma once

#include "core/threads/MivoCallback.h"
#include "model/KavioFile.h"
#include "model/KavioFolder.h"
#include "runtime/Clock.h"
#include "search/SearchProvider.h"
#include "widgets/windows/BorderlessFloatWindow.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <vector>

class QLineEdit;
class QTimer;
class QTreeWidget;

namespace kavio {

class WinSearchResultList : public BorderlessFloatWindow {
    Q_OBJECT
public:
    // The group keys.
    static const QString kKeyCrDir;     // "crdir"
    static const QString kKeyHistory;   // "history"
    static const QString kKeySpotlight; // "spotlight"
    static constexpr int kWidth = 285;
    static constexpr int kRowHeight = 18;
    // The idle time after which the list cancels itself, in microseconds.
    static constexpr double kTimeoutMicroseconds = 15000000.0;

    explicit WinSearchResultList(QWidget* parent = nullptr, ClockFn clock = SystemClock());
    ~WinSearchResultList() override;

    KavioFileArray KFHis;
    KavioFileArray KFSpotLight; // no provider fills it
    KavioFileArray KFCrDir;
    MivoCallbackRef OnSelect;
    MivoCallbackRef OnCancel;
    MivoCallbackRef OnFocus;
    SearchProviderRef HistoryProvider;
    SearchProviderRef CrDirProvider;

    // The two providers: the history (10 results) and the folder (20; none
    // allowed, it then finds nothing).
    void InitDefaultProvider(const KavioFolderRef& folder);
    // Remembers the field, moves the window's top-left corner to the screen
    // point, shows it without activating it and starts the time-out.
    void ShowAt(int x, int y, QLineEdit* field);
    // Asks both providers (the history first) on a worker and refills the
    // list when it answers; the rows shown stay until then (before the first
    // answer, one row says "Loading..."). A newer query's
    // search supersedes an older one, whose late answer is dropped, as is an
    // answer for a closed list.
    void DoSearch(const QString& query);
    // Whether a search is under way (its answer not yet shown).
    bool Searching() const { return searching_; }
    // Fills the list from the results, as the search last saw them (no look
    // at the disk).
    void UpdateList();
    // The field's keys. While a search is under way, the moves and the
    // choice wait for its rows and then act on them in the order given, as
    // they would have had the rows been there (a cancel acts at once).
    void SelUp();
    void SelDown();
    void DecideAndClose();
    void CancelAndClose();
    // The selected row's item; none without a selection or on the
    // no-result row.
    KavioFileRef GetSelected() const;
    // The selected row's group key; "" without a selection or on the
    // no-result row.
    QString GetSelectedType() const;
    bool IsClosed() const { return closed_; }
    // Whether the list window has been activated once.
    bool IsInited() const { return isFirstActivated_; }

    // The timer's tick: cancels the list once the time-out has passed.
    void CheckTimeout();
    // The window's activation: the first sends the focus back to the field's
    // window, a later one chooses the selected result.
    void Event_Activate();

    // The list box, for those who look at it.
    QTreeWidget* LBRes() const { return lbRes_; }
    // The selected row, -1 for none.
    int ListIndex() const;
    // The result and group key a row shows; none and "" for the no-result
    // row and out of range.
    KavioFileRef RowFile(int row) const;
    QString RowKey(int row) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        KavioFileRef file;
        QString key;
    };
    int64_t TotalCount() const;
    KavioFileRef KFAtIndex(int64_t index) const;
    QString TypeAtIndex(int64_t index) const;
    static QString TypeName(const QString& key);
    void ProlongTimeout();
    void SelectRow(int row);
    void LBRes_Change();
    void LBRes_MouseMove(const QPoint& at);
    void CloseWindow();
    void Run(const MivoCallbackRef& callback);
    // The choice of the row selected now (a click, an activation).
    void DecideNow();
    // The keys that waited for the search's rows.
    void ReplayKeys();

    ClockFn clock_;
    QTreeWidget* lbRes_ = nullptr;
    QTimer* timerCheckTimeout_ = nullptr;
    std::vector<Row> rows_;
    double timeoutMS_ = 0;
    bool isFirstActivated_ = false;
    bool closed_ = false;
    bool filling_ = false;
    bool searching_ = false;
    uint64_t searchSerial_ = 0; // the newest search's
    enum class Key { Up, Down, Decide };
    std::vector<Key> waitingKeys_;
    int running_ = 0;            // handlers under way (Run)
    bool deleteWhenDone_ = false; // closed while a handler ran
    QPointer<QLineEdit> parentInputRef_;
};

} // namespace kavio
