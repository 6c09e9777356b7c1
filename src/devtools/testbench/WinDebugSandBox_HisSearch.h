// WinDebugSandBox_HisSearch ("名称未設定"): the folder search's result list
// driven two ways.
//
// By hand, from the plain field TFQuery: a text change opens a result list
// (WinSearchResultList) just under the field when none is held or the held
// one has closed, then searches the whole text (the empty text too). While a
// list is held, up, down and Return (key characters 30, 31, 13) move its
// selection and choose, and are consumed, also when the list has closed by
// itself; other keys, and every key without a list, are the field's own.
// The list never takes the focus, so the field keeps it while the pointer
// works in the list (where a platform activates the list all the same, the
// bench takes the activation back and the list stays). The list reports
// back through OnFocus (LbFocus shows the focused item's name, "(none)" for
// a row without one) and OnSel (the list goes and a box says "<name>
// selected"). The field losing the focus or closing closes the list.
//
// Ready-made, the incremental field IFS does the same by itself: LbFocus
// shows "<name>(<group>)" as its selection moves, a box the same text when a
// result is chosen and "Canceled!" when its list is cancelled.
//
// "select" asks for a folder (SelectFolderDialog) whose items the lists
// opened afterwards search besides the history; Canvas1 shows its icon.
//
// The boxes come up once control is back in the event loop, never inside a
// list's own call. One window at a time (Shared); closing it closes both
// lists. The lists' callbacks hold the window weakly. Nothing is caught.
// Main thread only.
#pragma once

#include "devtools/testbench/PlatformBenchSupport.h"
#include "model/KavioFile.h"
#include "model/KavioFolder.h"
#include "runtime/Clock.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kavio {

class IncrementalFileSearch;
class WinSearchResultList;

class WinDebugSandBox_HisSearch : public QWidget {
    Q_OBJECT
public:
    static WinDebugSandBox_HisSearch* Shared();
    static WinDebugSandBox_HisSearch* Instance();

    // listClock: the clock of the lists opened from TFQuery (tests); empty
    // for the system's.
    explicit WinDebugSandBox_HisSearch(ClockFn listClock = {});
    ~WinDebugSandBox_HisSearch() override;

    // The folder chosen with "select"; none at first.
    KavioFolderRef TargetFolder;
    // The list opened from TFQuery: null while none is held, and once a held
    // list that closed by itself has been deleted.
    WinSearchResultList* SearchWin() const;
    // Whether a list is held (it may have closed by itself since).
    bool HoldsSearchWin() const { return holding_; }

    QLineEdit* TFQuery() const { return tfQuery_; }
    platformbench::BenchCanvas* Canvas1() const { return canvas1_; }
    QPushButton* PushButton1() const { return pushButton1_; }
    QLabel* LbFocus() const { return lbFocus_; }
    IncrementalFileSearch* IFS() const { return ifs_; }

    // The list's callbacks (called by name).
    Q_INVOKABLE void OnFocus();
    Q_INVOKABLE void OnSel();

    void TFQuery_TextChange();
    // Whether the key (a KeyTranslator key character) was handled.
    bool TFQuery_KeyDown(const QString& key);
    void TFQuery_LostFocus();
    void TFQuery_Close();
    void PushButton1_Action();
    void IFS_SearchFocused(const KavioFileRef& item, const QString& type);
    void IFS_SearchSelected(const KavioFileRef& item, const QString& type);
    void IFS_SearchCanceled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OpenSearchWin();
    // The one-button box with the text, once control is back in the event
    // loop.
    void ShowBoxLater(const QString& text);
    // Closes the held list, if it is still there, and lets go of it.
    void DropSearchWin();

    ClockFn listClock_;
    QPointer<WinSearchResultList> searchWin_;
    bool holding_ = false;
    QLineEdit* tfQuery_ = nullptr;
    platformbench::BenchCanvas* canvas1_ = nullptr;
    QPushButton* pushButton1_ = nullptr;
    QLabel* lbFocus_ = nullptr;
    IncrementalFileSearch* ifs_ = nullptr;
};

} // namespace kavio
