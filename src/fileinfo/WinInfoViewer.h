// WinInfoViewer: the floating file-information window. It shows one file or
// folder (TargetF): its thumbnail or icon, its name (editable: Return or
// leaving the field renames it), whether its extension is hidden, whether it
// is a link, its comment (editable, stored as the user types) and two lists:
// the item's metadata and its image properties. Every edit is asked of the item
// at once; there is no OK or Cancel.
//
// FileInfoViewerMng owns it: it is created hidden, placed by Init, given
// files by SetInfo, shown, hidden and closed there. A tool window
// (Qt::Tool): it never keeps the program running. A floating window
// (FloatingWindow): it stays above the folder and picture windows. The
// user's close request becomes FileInfoViewerMng::FInfoViewer_SetVisible
// (false), which forgets the window and stores "False"; while the
// application quits it simply closes.
// Ctrl+W (the Close command's key) and Escape close this window, not the
// window behind it. Closing stores the comment typed and the geometry. A closed window is not
// reused; it deletes itself.
//
// What the window shows of its item is read on a worker of its own
// (FileInfoRead, on a PreviewWorker), never by the window: a new item shows
// at once with its name and every other field loading (edits disabled),
// and the fields fill in when the read answers; a refresh keeps what is
// shown until then. A read for an item no longer shown is dropped, and
// closing never waits for a read (a disk that does not answer keeps only
// these fields loading). The property lists reload from the last read.
// The user's own edits (a rename, the comment typed, the extension's box)
// are asked for at once and written on the window's writer (FileInfoWrites),
// in order: the window never waits for them. A rename keeps the name field
// read-only until it answers; the comment typed stays in its field.
//
// Main thread only. A read that fails is logged when it comes back (what it
// read is shown); the other operations pass their failures to the caller.
#pragma once

#include "model/KavioFile.h"
#include "runtime/FolderItem.h"
#include "runtime/Picture.h"
#include "runtime/Variant.h"

#include <QtWidgets/QWidget>
#include <map>
#include <memory>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace kavio {

class FileInfoWrites;
class PreviewWorker;
namespace FileInfoRead {
struct Facts;
struct Icon;
} // namespace FileInfoRead

class WinInfoViewer : public QWidget {
public:
    // Layout size of the content.
    static constexpr int kLayoutWidth = 313;
    static constexpr int kLayoutHeight = 379;
    // Side of the icon picture.
    static constexpr int kIconSize = 64;

    WinInfoViewer();
    ~WinInfoViewer() override;

    // Places and sizes the window from the stored "left/top/height/width"
    // text (empty: layout size, default place), wholly on the screen with its
    // frame, and makes it ready.
    void Init(const QString& geometry);
    // Makes the file the one shown; refills only when its item (as last
    // known) differs from the one shown. The read found the item gone: the
    // window hides, and stays open.
    void SetInfo(const KavioFileRef& file);
    // Reads TargetF again and refills every control when the read answers;
    // a vanished item closes the window then.
    void UpdateInfo();
    // True while a read of the item is under way (its answer not yet shown
    // or dropped).
    bool IsReading() const;
    // True while an edit's write is waiting or under way, or its answer
    // has not been shown.
    bool IsWriting() const;
    // True while a new item's fields show that they are loading.
    bool IsLoading() const { return loading_; }
    // Closes the window (through the owner, as a close request does).
    void DelInfo();
    // Shows the window, raised and active: the user asked for it, so the
    // keys go to it (a refresh shows it without taking them).
    void ComeForward();
    // Stores the comment field as the item's comment when the user edited it
    // since the window was last filled and it differs from the stored one.
    void ChangeComment();
    // Adds the rows of the dictionary to the list (under parent when given);
    // a null dictionary reloads the whole list from the last read of TargetF.
    void ListProp(const DictionaryRef& dictionary, QTreeWidget* list, QTreeWidgetItem* parent = nullptr);

    // --- event handlers
    void CBHideEx_Action();
    void EFComment_TextChange();
    void LBProp_ExpandRow(QTreeWidget* list, QTreeWidgetItem* row);
    void EFName_KeyDown(int key);
    void EFName_LostFocus();
    // The close request: true refuses it.
    bool Event_CancelClose(bool appQuitting);
    void Event_Close();

    // Marks the window as closing: the next close request lets it go.
    void SetClosing() { isClosing_ = true; }
    bool IsClosing() const { return isClosing_; }
    bool IsInited() const { return inited_; }
    // True once the window has closed for good.
    bool IsClosed() const { return closed_; }

    const FolderItem& TargetF() const { return targetF_; }
    const Picture& Icon() const { return icon_; }
    // The range of the name field kept selected (shown while it has the focus).
    int NameSelectionStart() const { return nameSelStart_; }
    int NameSelectionLength() const { return nameSelLength_; }

    QWidget* CanIcon() const { return canIcon_; }
    QLabel* STAlias() const { return stAlias_; }
    QTextEdit* EFName() const { return efName_; }
    QCheckBox* CBHideEx() const { return cbHideEx_; }
    QTabWidget* TabMain() const { return tabMain_; }
    QTreeWidget* LBPropB() const { return lbPropB_; }
    QTreeWidget* LBProp() const { return lbProp_; }
    QLabel* STCommentLabel() const { return stComment_; }
    QPlainTextEdit* EFComment() const { return efComment_; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void LayoutControls();
    void SavePrefs();
    DictionaryRef GetPropsForListBox(QTreeWidget* list);
    // Drops the read under way and every later answer; closing, the quit
    // and the destructor do, none waiting for the read.
    void StopReading();
    // Starts the read of the file or of the item, and of its icon while a
    // new item's icon has not come; `retarget`: the read of a new item
    // (SetInfo), else a refresh (UpdateInfo).
    void Read(const KavioFileRef& file, const FolderItem& item, bool retarget);
    // The fields of a new item until its read answers.
    void ShowLoading();
    // Fills the controls from a read that answered.
    void Fill(const FileInfoRead::Facts& facts, bool retarget);
    // Shows the icon that a new item's read made last.
    void ShowIcon(const FileInfoRead::Icon& icon);
    Picture MakeIcon(const FileInfoRead::Icon& icon) const;
    void FillName();
    void ShowNameSelection(bool shown);
    void Rename(const QString& name);

    FolderItem targetF_;
    Picture icon_;
    bool inited_ = false;
    bool isClosing_ = false;
    bool closed_ = false;
    bool closeHandled_ = false;
    // Set while UpdateInfo writes into the controls (their change handlers
    // then only follow).
    bool filling_ = false;
    // The comment field was edited by the user since the last fill.
    bool commentEdited_ = false;
    // The text the last Return renamed the item to: leaving the field with
    // it does not rename again.
    QString lastRenameText_;
    bool renamedByReturn_ = false;
    // A rename asked for has not answered yet.
    bool renaming_ = false;
    // A refresh answered while the rename waited and was dropped.
    bool refreshDropped_ = false;
    // The writes asked for whose answers have not come.
    int answersToCome_ = 0;
    int nameSelStart_ = -1;
    int nameSelLength_ = 0;
    // A new item's fields show that they are loading.
    bool loading_ = false;
    // A new item's icon has not been shown yet.
    bool iconPending_ = false;
    // As the last read found them.
    bool extensionVisible_ = true;
    DictionaryRef metadata_;
    DictionaryRef imageProperties_;
    // The nested dictionaries behind the group rows.
    std::map<const QTreeWidgetItem*, DictionaryRef> groups_;

    QWidget* canIcon_ = nullptr;
    QLabel* stAlias_ = nullptr;
    QTextEdit* efName_ = nullptr;
    QCheckBox* cbHideEx_ = nullptr;
    QTabWidget* tabMain_ = nullptr;
    QTreeWidget* lbPropB_ = nullptr;
    QTreeWidget* lbProp_ = nullptr;
    QLabel* stComment_ = nullptr;
    QPlainTextEdit* efComment_ = nullptr;
    // The read under way: its first answer reaches the window only while
    // the ticket lives (it is the window's latest read, the window open).
    struct ReadTicket;
    std::shared_ptr<ReadTicket> ticket_;
    // The edits' writes; going, it drops their answers (the writes go on).
    std::unique_ptr<FileInfoWrites> writes_;
    // Last: it goes first, so no read answers into a window being taken down.
    std::unique_ptr<PreviewWorker> worker_;
};

} // namespace kavio
