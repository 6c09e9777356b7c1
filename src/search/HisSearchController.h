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
// listed.
//
// AnchorSet keeps each control at its distance to the window edges it is
// anchored to, as the window is resized (or collapsed to the field and the
// buttons).
//
// Main thread only. Failures of the searches pass to the caller of the
// handler (the event loop's error handling).
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QObject>
#include <QtCore/QRect>
#include <QtCore/QSize>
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
    // Whether the key (a Qt::Key) was consumed.
    bool EditField1_KeyDown(int key);
    void ListBox1_Open() { HideList(); }
    void ListBox1_Change();
    void PBOK_Action();
    void PBcan_Action();
    void PBBr_Action();

    // The item of a row: by the bytes it keeps, else column 1 read in the
    // shell form; nil for no row.
    static FolderItem RowItem(const QTreeWidgetItem* row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SelectRow(int index);
    QList<FolderItem> Found(const QString& text) const;

    Kind kind_;
    Controls c_;
};

} // namespace kavio
