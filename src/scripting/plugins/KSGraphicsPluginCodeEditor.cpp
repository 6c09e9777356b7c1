/*
 * An editor window for the script of a plug-in whose settings dialog is open. The upper field
 * shows the parameters as the dialog currently generates them, the lower one holds the script, and
 * a splitter divides them. Apply copies the script into the dialog and refreshes its preview,
 * while Save and Revert exchange it with the script file through a worker. InitWithSettingWindow
 * must come first: it ties the editor to the dialog and raises the dialog's lock count, which
 * closing lowers again. Whether Save is enabled doubles as the record of unsaved work.
 */
#include "scripting/plugins/KSGraphicsPluginCodeEditor.h"

#include "core/errors/ModMessage.h"
#include "core/geometry/TextRoom.h"
#include "core/threads/WaitForWorker.h"
#include "folderview/tabs/DragableCanvas.h"
#include "messages/MC.h"
#include "model/bundle/BundlePictures.h"
#include "platform/files/FileAction.h"
#include "runtime/PlainText.h"
#include "runtime/menus/MenuWindow.h"
#include "runtime/menus/Menus.h"
#include "scripting/plugins/KSGraphicsPluginWindow.h"

#include <QtCore/QPointer>
#include <QtGui/QCloseEvent>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QShortcut>
#include <QtGui/QTextCursor>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <algorithm>
#include <cmath>

namespace kavio {

namespace {

// Layout of the editor (points, in the 536 x 452 window).
constexpr int kCodeEdLeft = 20;
constexpr int kCodeEdDefTop = 46;
// Leaves 20 points at the left and 22 at the right of the 536 point window.
constexpr int kCodeEdFieldWidth = 494;
constexpr int kCodeEdSplitterHeight = 12;
constexpr int kCodeEdBottomGap = 56;   // below the script area
constexpr int kCodeEdButtonsUp = 40;   // the buttons' top above the bottom edge
// Used twice: as the smallest top of the splitter and as its smallest distance from the window's
// bottom edge.
constexpr int kCodeEdSplitterLimit = 100;


QFont CodeEdFixedFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(12);
    return font;
}

// The editor shows and hands out line feeds; a source may carry carriage
// returns (generated text) or CR LF pairs.
QString CodeEdLineFeeds(QString text) {
    // The pairs go first. The other way round, a CR LF would turn into two line feeds and each
    // line would be followed by an empty one.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

void CodeEdAlert(const QString& message) {
    MessageRequest request;
    request.message = message;
    request.action = MC::OK();
    request.kind = 3;
    ModMessage::Msg_ShowRequest(request);
}

// A null cursor is allowed: the widget then falls back to the cursor of its parent.
void CodeEdSetCursor(QWidget* widget, const std::shared_ptr<QCursor>& cursor) {
    if (cursor) {
        widget->setCursor(*cursor);
    } else {
        widget->unsetCursor();
    }
}

// The splitter: a draggable strip with a grip of three grey lines.
class CodeEdSplitter : public DragableCanvas {
public:
    explicit CodeEdSplitter(QWidget* parent) : DragableCanvas(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QColor(128, 128, 128));
        // Centres the 24 point grip: a strip 494 wide starts it at 235.
        const int x = int(std::trunc((width() - 24) * 0.5));
        for (const int y : {3, 5, 7}) p.drawLine(x, y, x + 24, y);
    }
};

} // namespace

KSGraphicsPluginCodeEditor::KSGraphicsPluginCodeEditor(QWidget* parent) : QWidget(parent, Qt::Window) {
    // An accepted close deletes the editor. Methods that wait in the event loop must therefore
    // check that it still exists before they touch a member.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(MC::Plugin_ScriptEditor());
    // Qt holds back the resize event of a hidden window until it is about to be shown, so
    // resizeEvent does not meet the fields before they are created below.
    resize(kWidth, kHeight);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    label_ = PlainText::NewLabel(QStringLiteral("Context : Graphics(KSGraphicsContext)"), this);
    QFont systemFont = label_->font();
    systemFont.setPointSize(12);
    label_->setFont(systemFont);
    label_->setGeometry(kCodeEdLeft, 14, 256, 20);
    TextRoom::WidenRight(label_);

    const QFont fixed = CodeEdFixedFont();
    def_ = new QPlainTextEdit(this);
    def_->setReadOnly(true);
    def_->setFont(fixed);
    def_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // This field has no scroll bars because SyncFromSettingWin makes it as tall as its text.
    def_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    def_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    def_->setFrameShape(QFrame::Box);
    def_->setLineWidth(1);
    // Without a margin the text's height is its line count times the line spacing, which is how
    // SyncFromSettingWin computes it.
    def_->document()->setDocumentMargin(0);
    def_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; color: black; }"));
    def_->setPlainText(MC::Plugin_PropsHeadingEmpty());
    def_->setGeometry(kCodeEdLeft, kCodeEdDefTop, kCodeEdFieldWidth, 116);

    auto* splitter = new CodeEdSplitter(this);
    splitter_ = splitter;
    splitter_->setFocusPolicy(Qt::NoFocus);
    splitter_->setAttribute(Qt::WA_TranslucentBackground);
    splitter_->setGeometry(kCodeEdLeft, 162, kCodeEdFieldWidth, kCodeEdSplitterHeight);
    CodeEdSetCursor(splitter_, HandCURS());
    splitter_->SetMouseDownHandler([this](int, int) {
        splitter_->IsLockX = true;
        CodeEdSetCursor(splitter_, GravCURS());
        return true;
    });
    connect(splitter_, &DragableCanvas::MouseDrag, this, [this](int, int) { DragableCanvas1_MouseDrag(); });
    connect(splitter_, &DragableCanvas::MouseUp, this, [this](int, int) { CodeEdSetCursor(splitter_, HandCURS()); });

    imp_ = new QPlainTextEdit(this);
    imp_->setFont(fixed);
    imp_->setTabChangesFocus(false);
    imp_->setLineWrapMode(QPlainTextEdit::NoWrap);
    imp_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    imp_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    imp_->setGeometry(kCodeEdLeft, 174, kCodeEdFieldWidth, 222);
    // This also fires when the program sets the text; settingText_ tells the two cases apart.
    connect(imp_, &QPlainTextEdit::textChanged, this, [this] { EFImp_TextChange(); });

    revert_ = new QPushButton(MC::Plugin_Revert_r(), this);
    revert_->setAutoDefault(false);
    save_ = new QPushButton(MC::Save(), this);
    save_->setAutoDefault(false);
    apply_ = new QPushButton(MC::Apply(), this);
    apply_->setDefault(true);
    connect(revert_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(save_, &QPushButton::clicked, this, [this] { PBSave_Action(); });
    connect(apply_, &QPushButton::clicked, this, [this] { PBApply_Action(); });
    // Needs both fields and the three buttons, and gives the buttons their first positions.
    PlaceAnchored();
    AddMenuHandlers();
}

KSGraphicsPluginCodeEditor::~KSGraphicsPluginCodeEditor() = default;

// ---- layout ----

// What follows the window's edges: the two fields' widths, the buttons.
void KSGraphicsPluginCodeEditor::PlaceAnchored() {
    const int w = width();
    const int h = height();
    // Keeps the side margins of the original width: a window 636 wide gets fields 594 wide.
    const int fieldWidth = w - (kWidth - kCodeEdFieldWidth);
    def_->setGeometry(def_->x(), def_->y(), fieldWidth, def_->height());
    imp_->setGeometry(imp_->x(), imp_->y(), fieldWidth, imp_->height());
    revert_->setGeometry(kCodeEdLeft, h - kCodeEdButtonsUp, 80, 20);
    // Save and Apply keep their distance from the right edge: Save stands at 342 in a window 536
    // wide and at 442 in one 636 wide. Revert stays at the left.
    save_->setGeometry(w - (kWidth - 342), h - kCodeEdButtonsUp, 80, 20);
    apply_->setGeometry(w - (kWidth - 434), h - kCodeEdButtonsUp, 80, 20);
}

void KSGraphicsPluginCodeEditor::SetContsHeight() {
    // A window lower than the script area's top + 56 leaves the area empty.
    imp_->resize(imp_->width(), std::max(0, height() - imp_->y() - kCodeEdBottomGap));
}

void KSGraphicsPluginCodeEditor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceAnchored();
    SetContsHeight();
}

int KSGraphicsPluginCodeEditor::LineHeight() const { return QFontMetrics(def_->font()).lineSpacing(); }

// ---- opening and the dialog ----

void KSGraphicsPluginCodeEditor::InitWithSettingWindow(KSGraphicsPluginWindow* window) {
    // Without a dialog there is nothing to edit for. SW is still null then, so the close has no
    // lock to give back.
    if (!window) {
        close();
        return;
    }
    SW = window;
    // The count stays raised as long as the editor is tied to the dialog; Event_Close takes it
    // back once.
    ++SW->IsLocked;
    SyncFromSettingWin();
    SetScriptText(SW->OrgSource);
    // Beside the dialog, kept on its screen.
    QPoint at(SW->frameGeometry().right() + 12, SW->frameGeometry().top());
    if (const QScreen* screen = SW->screen()) {
        const QRect room = screen->availableGeometry();
        // QRect's right() is the last column inside, hence the + 1: a screen from 0 to 1439 and a
        // window 536 wide allow x up to 904. The left edge is applied last, so a window wider than
        // the screen keeps its left side visible; the top works the same way.
        at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - frameGeometry().width())));
        at.setY(std::max(room.top(), std::min(at.y(), room.bottom() + 1 - frameGeometry().height())));
    }
    move(at);
    show();
}

void KSGraphicsPluginCodeEditor::SyncFromSettingWin() {
    if (!SW) {
        close();
        return;
    }
    const int oldHeight = def_->height();
    const QString text = MC::Plugin_PropsHeading() + QChar(13) + SW->CreateParamStr(true);
    def_->setPlainText(CodeEdLineFeeds(text));
    // Counts carriage returns in the text as it was before the conversion to line feeds: three of
    // them make four lines, which at a line spacing of 15 give a field 60 high.
    const int lines = int(text.count(QChar(13))) + 1;
    const int newHeight = int(std::trunc(double(lines) * LineHeight()));
    def_->resize(def_->width(), newHeight);
    splitter_->move(splitter_->x(), def_->y() + newHeight);
    // The window changes by as much as the field, so the script area keeps its height unless the
    // window meets its limits. From 116 to 60 this is -56: the script area's top goes from 174 to
    // 118 and the window from 452 to 396, which leaves 222 points for the script as before.
    const int grow = newHeight - oldHeight;
    imp_->move(imp_->x(), imp_->y() + grow);
    resize(width(), std::clamp(height() + grow, minimumHeight(), maximumHeight()));
    // Called here as well because resize() brings no resize event at once while the window is
    // hidden, as it is on the first sync before show().
    PlaceAnchored();
    SetContsHeight();
    apply_->setEnabled(false);
    save_->setEnabled(false);
}

void KSGraphicsPluginCodeEditor::SyncToSettingWin() {
    if (!SW) {
        close();
        return;
    }
    // The dialog gets the new source before it is asked for a preview, so that the preview can be
    // drawn from the edited text.
    SW->OrgSource = ScriptText();
    SW->UpdatePreview();
}

QString KSGraphicsPluginCodeEditor::ScriptText() const { return imp_->toPlainText(); }

void KSGraphicsPluginCodeEditor::SetScriptText(const QString& text) {
    // setPlainText emits textChanged before it returns. The flag keeps EFImp_TextChange from
    // taking a loaded text for the user's edit and enabling Apply and Save.
    settingText_ = true;
    imp_->setPlainText(CodeEdLineFeeds(text));
    settingText_ = false;
}

// ---- the splitter ----

void KSGraphicsPluginCodeEditor::DragableCanvas1_MouseDrag() {
    // The minimum first: a window under 200 points holds the splitter at 100.
    const int top = std::max(std::min(splitter_->y(), height() - kCodeEdSplitterLimit), kCodeEdSplitterLimit);
    // The splitter's own position is the input, and the bounded value is written back: in a window
    // 452 high the top stays between 100 and 352. The fields follow: at 200 the upper one is 154
    // high and the script area starts at 212.
    splitter_->move(splitter_->x(), top);
    def_->resize(def_->width(), top - kCodeEdDefTop);
    imp_->move(imp_->x(), top + splitter_->height());
    SetContsHeight();
}

// ---- the buttons ----

void KSGraphicsPluginCodeEditor::EFImp_TextChange() {
    if (settingText_) return;
    apply_->setEnabled(true);
    save_->setEnabled(true);
}

void KSGraphicsPluginCodeEditor::PBApply_Action() {
    SyncToSettingWin();
    // Save stays as it was: a script that was applied but not written to its file still counts as
    // unsaved work.
    apply_->setEnabled(false);
}

void KSGraphicsPluginCodeEditor::PBSave_Action() {
    if (!SW) return;
    const QString cannotSave = MC::Plugin_CannotSave() + QStringLiteral("\r\r");
    if (SW->ScrFile.IsNull()) {
        CodeEdAlert(cannotSave + MC::Plugin_SaveTargetMissing());
        return;
    }
    // On a worker: the plug-in may lie on any disk the user chose. The old
    // file stays until the new one is complete: Save is done only when Close
    // put it in place.
    const QPointer<KSGraphicsPluginCodeEditor> shown(this);
    // The lambda takes copies of the file and the text, so the worker never reaches into the
    // window, which can be closed while the event loop runs.
    const std::optional<bool> saved =
        WaitForWorker<bool>("kavio-plugin", [file = SW->ScrFile, text = ScriptText()] {
            const std::unique_ptr<FileAction::TextOutputStream> stream = FileAction::CreateTextFile(file);
            const bool written = stream && stream->Write(text);
            return stream && stream->Close() && written;
        });
    // The editor may have been deleted during the wait; no member may be used before this test.
    if (!shown) return;
    // An empty optional means the wait ended without an answer, false that the file was not
    // written. Both are reported, and Save stays enabled so the user can try again.
    if (!saved || !*saved) {
        CodeEdAlert(cannotSave + MC::Plugin_CannotCreateFile());
        return;
    }
    save_->setEnabled(false);
}

void KSGraphicsPluginCodeEditor::PushButton1_Action() {
    if (!SW) return;
    // Reverting throws away the edits in the field, so it is confirmed before the file is touched.
    if (!ModMessage::Msg_ShowMessage(MC::Msg_Plugin_RevertScript_q(),
                                     QString(), MC::OK(), MC::Cancel(), 2))
        return;
    const QString cannotOpen = MC::Plugin_CannotOpen() + QStringLiteral("\r\r");
    if (SW->ScrFile.IsNull()) {
        CodeEdAlert(cannotOpen + MC::Plugin_OpenTargetMissing());
        return;
    }
    const QPointer<KSGraphicsPluginCodeEditor> shown(this);
    // The two optionals tell two failures apart: an empty outer one means the wait ended without
    // an answer and is passed over silently, an empty inner one means the file did not open and is
    // reported. An empty file is neither and gives an empty script.
    const std::optional<std::optional<QByteArray>> read =
        WaitForWorker<std::optional<QByteArray>>("kavio-plugin", [file = SW->ScrFile]() -> std::optional<QByteArray> {
            const std::unique_ptr<FileAction::TextInputStream> stream = FileAction::OpenTextFile(file);
            if (!stream) return std::nullopt;
            QByteArray bytes = stream->ReadAll();
            stream->Close();
            return bytes;
        });
    // SW is tested again because a close during the wait clears it, even if the editor itself has
    // not been deleted yet.
    if (!shown || !read || !SW) return;
    if (!*read) {
        CodeEdAlert(cannotOpen + MC::Plugin_CannotReadFile());
        return;
    }
    SetScriptText(QString::fromUtf8(**read));
    // The text is now the file's; whether the dialog has it is another
    // matter.
    save_->setEnabled(false);
    // The dialog's source may still hold carriage returns, while the field gives line feeds, so
    // both sides are compared with line feeds. Otherwise equal scripts would look different and
    // Apply would be offered for nothing.
    apply_->setEnabled(ScriptText() != CodeEdLineFeeds(SW->OrgSource));
}

// ---- closing ----

bool KSGraphicsPluginCodeEditor::HoldsUnsavedWork() const { return save_->isEnabled(); }

// Save, Don't Save or Cancel: true when the window may go.
bool KSGraphicsPluginCodeEditor::AskBeforeQuit() {
    if (!HoldsUnsavedWork()) return true;
    const MessageButton answer = ModMessage::Msg_ShowMessage_3_Button(
        MC::Msg_Plugin_SaveBeforeClose_q(),
        MC::Msg_Plugin_UnsavedAppliesOnce(), MC::Save(),
        MC::DontSave(), MC::Cancel(), 2);
    // Alternate keeps the window open and Action saves first; any other answer lets the window go
    // and leaves the script unwritten.
    switch (answer) {
    case MessageButton::Alternate:
        return false;
    case MessageButton::Action:
        // PBSave_Action waits for the worker, and its outcome is read from the button: it is
        // disabled only after a successful save.
        PBSave_Action();
        // A save that failed (its message shown) keeps the script here.
        return !save_->isEnabled();
    default:
        return true;
    }
}

// True refuses the close.
bool KSGraphicsPluginCodeEditor::Event_CancelClose() {
    if (!AskBeforeQuit()) return true;
    // After an answer that gives up the edits Save would still be enabled; clearing it keeps a
    // later check from asking about the same edits again.
    save_->setEnabled(false);
    return false;
}

void KSGraphicsPluginCodeEditor::Event_Close() {
    if (!SW) return;
    if (SW->IsLocked > 0) --SW->IsLocked;
    // Clearing SW makes a second call return at once, so the dialog's lock is not given back
    // twice.
    SW = nullptr;
}

void KSGraphicsPluginCodeEditor::closeEvent(QCloseEvent* event) {
    // The question comes before Event_Close: a refused close must leave the tie to the dialog and
    // its lock as they were.
    if (Event_CancelClose()) {
        event->ignore();
        return;
    }
    Event_Close();
    event->accept();
}

// ---- menus ----

// The editor's menu commands and when they can run.
bool KSGraphicsPluginCodeEditor::CommandEnabled(const QString& name) const {
    if (name == QLatin1String("EditSelectAll")) return !imp_->document()->isEmpty();
    if (name == QLatin1String("FileSaveSeve")) return save_->isEnabled();
    // Names other than the three handled here answer false.
    return name == QLatin1String("FileClose");
}

void KSGraphicsPluginCodeEditor::AddMenuHandlers() {
    MenuWindow* menus = MenuWindow::For(this);
    menus->Handlers.Add(QStringLiteral("EditSelectAll"), [this] { return _EditSelectAll_Action(); });
    menus->Handlers.Add(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
    menus->Handlers.Add(QStringLiteral("FileSaveSeve"), [this] { return _FileSaveSeve_Action(); });
    // Sets the state of shared menu items from this window's own state; an item the menus do not
    // have is passed over.
    menus->Enabler = [this] {
        for (const char* name : {"EditSelectAll", "FileClose", "FileSaveSeve"}) {
            const QString item = QString::fromLatin1(name);
            if (MenuItem* menuItem = Menus::Item(item)) menuItem->setEnabled(CommandEnabled(item));
        }
    };
    // The settings dialog is modal, so the menu bar's shortcuts (whose
    // windows it blocks) do not reach the editor: it takes the items' keys
    // itself and runs its own handlers, and the quit key runs the
    // application's quit (which asks this editor first).
    for (const char* name : {"EditSelectAll", "FileClose", "FileSaveSeve", "FileQuit"}) {
        const QString item = QString::fromLatin1(name);
        const MenuItem* menuItem = Menus::Item(item);
        // An item without a key gets no shortcut here, as there would be nothing to press.
        if (!menuItem || menuItem->shortcut().isEmpty()) continue;
        auto* shortcut = new QShortcut(menuItem->shortcut(), this);
        shortcut->setContext(Qt::WindowShortcut);
        if (item == QLatin1String("FileQuit")) {
            // Quit goes to the application's dispatcher, not to this window's handlers, which have
            // no entry for it. The item is looked up again at the time of the key press, so no
            // pointer is kept.
            connect(shortcut, &QShortcut::activated, this, [item] { Menus::Dispatch(Menus::Item(item)); });
            continue;
        }
        connect(shortcut, &QShortcut::activated, this, [this, item] {
            // The shortcut object does not follow the menu item's enabled state, so the condition
            // is checked at the moment the key is pressed.
            if (!CommandEnabled(item)) return;
            if (MenuWindow* own = MenuWindow::Find(this)) own->Handlers.Run(item, 0);
        });
    }
}

// The handlers answer true: the command is this window's, and no later
// handler of the application should run it again.
bool KSGraphicsPluginCodeEditor::_EditSelectAll_Action() {
    QTextCursor cursor = imp_->textCursor();
    cursor.select(QTextCursor::Document);
    // textCursor() hands out a copy, so the selection shows only once the cursor is set back.
    imp_->setTextCursor(cursor);
    return true;
}

bool KSGraphicsPluginCodeEditor::_FileClose_Action() {
    close();
    return true;
}

bool KSGraphicsPluginCodeEditor::_FileSaveSeve_Action() {
    // Goes through the button, so the menu, the key and a click share one path. With nothing to
    // save the command still counts as handled.
    if (save_->isEnabled()) save_->click();
    return true;
}

} // namespace kavio
