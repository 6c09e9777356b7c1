// HisSearchController: what the two go-to-folder dialogs share. It fills the
// list from the text typed (the folder history, or in the sheet a typed path
// completed when the text holds a "/"), moves the selection with the arrow
// keys, completes the selected row's path with Tab (sheet), keeps the chosen
// folder (Result) and the OK button's state, and ends the dialog for the
// three buttons. The windows build the controls and draw the preview; the
// controller tells them through PreviewRow and ClearPreview.
//
// List rows: column 0 the folder's display name, column 1 its path in the
// shell form (FolderItem::ShellPath, exact when read back). Each row also
// keeps the bytes of its folder's path, and RowItem answers by them: a name
// that is no UTF-8 reaches the right folder. Only rows of existing items are
// listed, each with the facts the search saw of it (RowFacts): choosing,
// completing and previewing a row ask its disk nothing.
//
// The search runs on a worker (the history's entries copied for it, or the
// typed path's folder listed there): a change of the text empties the list
// at once and fills it when the search answers; a newer text's search
// supersedes an older one, whose late answer is dropped. The arrows, Tab
// and Return pressed in the field meanwhile wait for the rows and then act
// on them in the order typed, as they would have had the rows been there.
//
// AnchorSet keeps each control at its distance to the window edges it is
// anchored to, as the window is resized (or collapsed to the field and the
// buttons).
//
// Main thread only. Failures of the history's loading pass to the caller of
// the handler (the event loop's error handling); a failed search is logged
// and lists nothing.
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QObject>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <cstdint>
#include <functional>
#include <vector>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace kavio {

class AnchorSet {
public:
    enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8 };
    explicit AnchorSet(QSize designed) : designed_(designed) {}
    // Places the control at its designed rectangle, anchored to the edges.
    void Add(QWidget* control, QRect designed, int edges);
    // A new designed width for the control (its rectangle at the designed
    // window size); applied at the next Apply.
    void SetDesignedWidth(QWidget* control, int width);
    // Makes room for a wider control at the left: every control designed at
    // or right of x moves dx to the right, and the designed window grows by
    // as much.
    void MakeRoom(int x, int dx);
    // The window's size as designed.
    QSize Designed() const { return designed_; }
    // Places every control for the window's present size.
    void Apply(QSize now) const;

private:
    struct Item {
        QWidget* control;
        QRect designed;
        int edges;
    };
    QSize designed_;
    std::vector<Item> items_;
};

class HisSearchController : public QObject {
    Q_OBJECT
public:
    enum class Kind {
        Sheet, // completes typed paths, consumes arrows and Tab, balloon preview
        Modal, // history only, arrows reach the field, Tab moves the focus
    };
    struct Controls {
        QDialog* window = nullptr;
        QLineEdit* editField1 = nullptr;
        QTreeWidget* listBox1 = nullptr;
        QWidget* canvas1 = nullptr;
        QPushButton* pbOK = nullptr;
        QPushButton* pbCan = nullptr;
        QPushButton* pbBr = nullptr;
        AnchorSet* anchors = nullptr;
        int expandedHeight = 196;
        int collapsedHeight = 96;
        // The field's designed width while collapsed and expanded; 0 keeps it.
        int collapsedFieldWidth = 0;
        int expandedFieldWidth = 0;
    };

    HisSearchController(Kind kind, Controls controls);

    // The folder to hand back; nil at start and after Cancel.
    FolderItem Result;
    // The folder typed relative paths start from (sheet); nil: none.
    FolderItem BaseDir;

    // Called for a selected row of a usable folder (the row given), after
    // Result is set, when the preview is to be made; the modal dialog is not
    // called again for the same path as Result.
    std::function<void(const FolderItem& item, QTreeWidgetItem* row)> PreviewRow;
    // Called when the selection became empty.
    std::function<void()> ClearPreview;

    void ShowList();
    void HideList();
    void EditField1_TextChange();
    // Whether the key (a Qt::Key: the arrows, Tab, Return) was consumed.
    bool EditField1_KeyDown(int key);
    void ListBox1_Open() { HideList(); }
    void ListBox1_Change();
    void PBOK_Action();
    void PBcan_Action();
    void PBBr_Action();

    // The item of a row: by the bytes it keeps, else column 1 read in the
    // shell form; nil for no row.
    static FolderItem RowItem(const QTreeWidgetItem* row);
    // The facts the search saw of a row's item; none (not there) for a row
    // the controller did not list.
    FileStat RowFacts(const QTreeWidgetItem* row) const;
    // Whether a search is under way (its rows not yet listed).
    bool Searching() const { return searching_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct FoundRow {
        FolderItem item;
        FileStat facts;
    };
    void SelectRow(int index);
    void ListFound(const std::vector<FoundRow>& found);
    // The keys that waited for the search's rows, until one starts another
    // search.
    void ReplayKeys();

    Kind kind_;
    Controls c_;
    std::vector<FileStat> rowFacts_; // of each row, in the list's order
    bool searching_ = false;
    uint64_t searchSerial_ = 0; // the newest search's
    std::vector<int> waitingKeys_; // Qt::Key values
};

} // namespace kavio
