/*
 * Builds the rename dialog's controls and carries one job's script from the pop-up, the editor or
 * the library to the job and back into the preview list. A chosen script passes through
 * PopScripts_Change and ChangeScript to the job's SetScript; when the job finishes looking at the
 * files, its finish hook calls UpdateList, which refills the rows, stores the summary and releases
 * "実行". In between, ShowPreviewState keeps the status line on the loading text. linkedRenamer_ is
 * bound before the library loads and dropped in done(), so the handlers test it before they use
 * the job.
 */
#include "renamer/ui/RenamerUI_FileListWindow.h"

#include "core/errors/ErrMng.h"
#include "core/errors/ModMessage.h"
#include "core/geometry/TextRoom.h"
#include "messages/MC.h"
#include "picture/edit/PicUtil.h"
#include "renamer/store/RenamerMng.h"
#include "renamer/ui/RenamerEntryModel.h"
#include "renamer/ui/RenamerIcons.h"
#include "renamer/ui/RenamerUI_ScriptLibWindow.h"
#include "runtime/PlainText.h"

#include <QtCore/QPointer>
#include <QtCore/QSignalBlocker>
#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>
#include <algorithm>
#include <exception>

namespace kavio {

namespace {

// Serves both as a key in libDict_ and as the row text that PushButton1_Action looks up with
// findText, so the two uses must share this one string.
const QString kCustom = QStringLiteral("カスタム...");

QFont RenamerUIFileListWindowSystemFont(int points) {
    QFont font;
    font.setPointSize(points);
    return font;
}

} // namespace

RenamerUI_FileListWindow::RenamerUI_FileListWindow(QWidget* parent) : QDialog(parent) {
    // The window is deleted on closing, so it has to be created with new and must not live on the
    // stack.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("ファイル名の一括変更"));
    // CustomizeWindowHint drops the default title bar buttons; those listed after it come back.
    // There is no maximize button, which suits the fixed size.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    // Set before CreateControls, because FitTexts reads this height and may fix a taller one.
    setFixedSize(543, 462);
    CreateControls();
}

RenamerUI_FileListWindow::~RenamerUI_FileListWindow() = default;

// n is used for types 1 to 3 alone: Summary(2, 5) begins with "5項目で", while type 0 or any other
// value gives the no-error text whatever n is.
QString RenamerUI_FileListWindow::Summary(int64_t type, int64_t n) {
    const QString count = QString::number(n);
    switch (type) {
    case 1: return count + QStringLiteral("項目が補足情報を出力しました。念のためリストを確認してください。");
    case 2:
        return count + QStringLiteral("項目でエラーが検出されました。そのまま実行して問題がないか、リストを確認してください。");
    case 3:
        return count + QStringLiteral("項目でエラーが検出されました。×アイコンの項目にはスクリプトの適用ができません。");
    default: return QStringLiteral("エラーはありません");
    }
}

// Places the controls at fixed coordinates, then lets FitTexts correct them for the real font,
// which needs all the geometries set. The signals are connected last, so nothing done during the
// setup reaches a handler.
void RenamerUI_FileListWindow::CreateControls() {
    auto* staticText1 = PlainText::NewLabel(QStringLiteral("スクリプト："), this);
    staticText1->setObjectName(QStringLiteral("StaticText1"));
    staticText1->setGeometry(20, 20, 67, 20);

    popScripts_ = new QComboBox(this);
    popScripts_->setObjectName(QStringLiteral("PopScripts"));
    popScripts_->setGeometry(82, 18, 237, 20);

    stScript_ = PlainText::NewLabel(QStringLiteral("[ファイル名]"), this);
    stScript_->setObjectName(QStringLiteral("STScript"));
    stScript_->setGeometry(82, 52, 441, 35);
    stScript_->setWordWrap(true);
    stScript_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    stScript_->setFont(RenamerUIFileListWindowSystemFont(12));
    stScript_->setStyleSheet(QStringLiteral("color: rgb(126, 126, 126);"));

    pushButton1_ = new QPushButton(QStringLiteral("編集"), this);
    pushButton1_->setObjectName(QStringLiteral("PushButton1"));
    pushButton1_->setGeometry(351, 20, 80, 20);
    pbSave_ = new QPushButton(QStringLiteral("保存..."), this);
    pbSave_->setObjectName(QStringLiteral("PBSave"));
    pbSave_->setGeometry(443, 20, 80, 20);

    model_ = new RenamerEntryModel(this);
    lbFiles_ = new QTableView(this);
    lbFiles_->setObjectName(QStringLiteral("LBFiles"));
    lbFiles_->setGeometry(20, 99, 503, 243);
    lbFiles_->setModel(model_);
    lbFiles_->setItemDelegateForColumn(0, new RenamerRowIconDelegate(model_, lbFiles_));
    lbFiles_->setSelectionMode(QAbstractItemView::SingleSelection);
    lbFiles_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lbFiles_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lbFiles_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always shown, so the column widths computed below from the list's inner width hold for any
    // number of rows.
    lbFiles_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lbFiles_->setShowGrid(false);
    // Rows must stay in the job's order: LBFiles_Change uses the row number as the entry index.
    lbFiles_->setSortingEnabled(false);
    lbFiles_->setDragEnabled(false);
    lbFiles_->setTextElideMode(Qt::ElideMiddle);
    lbFiles_->verticalHeader()->hide();
    lbFiles_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    lbFiles_->verticalHeader()->setDefaultSectionSize(18);
    QHeaderView* head = lbFiles_->horizontalHeader();
    head->setSectionResizeMode(QHeaderView::Fixed);
    head->setSectionsMovable(false);
    head->setHighlightSections(false);
    // "10%,45%,45%" of the list's inner width.
    const int inner = lbFiles_->width() - 2 * lbFiles_->frameWidth() - lbFiles_->verticalScrollBar()->sizeHint().width();
    // The model is already set, since the header has sections only for a model's columns. The last
    // column takes what integer division leaves over: an inner width of 483 gives 48, 217 and 218.
    head->resizeSection(0, inner * 10 / 100);
    head->resizeSection(1, inner * 45 / 100);
    head->resizeSection(2, inner - head->sectionSize(0) - head->sectionSize(1));

    canErr_ = PlainText::NewLabel(QString(), this);
    canErr_->setObjectName(QStringLiteral("CanErr"));
    canErr_->setGeometry(20, 354, 32, 32);
    canErr_->setAttribute(Qt::WA_TranslucentBackground);

    stErr_ = PlainText::NewLabel(QStringLiteral("エラーはありません"), this);
    stErr_->setObjectName(QStringLiteral("STErr"));
    stErr_->setGeometry(64, 354, 459, 32);
    stErr_->setWordWrap(true);
    stErr_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    stErr_->setFont(RenamerUIFileListWindowSystemFont(12));

    auto* separator1 = new QFrame(this);
    separator1->setObjectName(QStringLiteral("Separator1"));
    separator1->setFrameShape(QFrame::HLine);
    separator1->setFrameShadow(QFrame::Sunken);
    separator1->setGeometry(0, 398, 543, 7);

    cbShouldSaveExtension_ = new QCheckBox(QStringLiteral("拡張子を保護する（実行時に適用）"), this);
    cbShouldSaveExtension_->setObjectName(QStringLiteral("CBShouldSaveExtension"));
    cbShouldSaveExtension_->setGeometry(20, 417, 281, 20);
    cbShouldSaveExtension_->setChecked(true);

    pushButton4_ = new QPushButton(QStringLiteral("キャンセル"), this);
    pushButton4_->setObjectName(QStringLiteral("PushButton4"));
    pushButton4_->setGeometry(319, 417, 96, 20);
    pushButton4_->setAutoDefault(false);
    pushButton3_ = new QPushButton(QStringLiteral("実行"), this);
    pushButton3_->setObjectName(QStringLiteral("PushButton3"));
    pushButton3_->setGeometry(427, 417, 96, 20);
    pushButton3_->setDefault(true);
    // Push buttons in a dialog are auto-default, so a focused one would take Return for itself.
    // Turning that off here and on "キャンセル" leaves Return to "実行".
    for (QPushButton* b : {pushButton1_, pbSave_}) b->setAutoDefault(false);
    FitTexts(staticText1, separator1);

    setTabOrder(popScripts_, pushButton1_);
    setTabOrder(pushButton1_, lbFiles_);
    setTabOrder(lbFiles_, cbShouldSaveExtension_);
    setTabOrder(cbShouldSaveExtension_, pbSave_);
    setTabOrder(pbSave_, pushButton3_);
    setTabOrder(pushButton3_, pushButton4_);

    // This signal also fires when code changes the index, which is why SelectRow and
    // LoadScriptLibrary block it.
    connect(popScripts_, &QComboBox::currentIndexChanged, this, [this] { PopScripts_Change(); });
    connect(pushButton1_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(pbSave_, &QPushButton::clicked, this, [this] { PBSave_Action(); });
    connect(pushButton3_, &QPushButton::clicked, this, [this] { PushButton3_Action(); });
    connect(pushButton4_, &QPushButton::clicked, this, [this] { PushButton4_Action(); });
    connect(cbShouldSaveExtension_, &QCheckBox::clicked, this, [this] { CBShouldSaveExtension_Action(); });
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(lbFiles_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { LBFiles_Change(); });
}

// The layout's room in the texts' font: the caption before the script pop-up
// as wide as its text (the pop-up and the script line start after it), two
// lines for the script and for the hint after a run. The script takes its
// second line from the list's top; the hint from the space above the
// separator, and what that cannot give moves the rows below down and makes
// the window taller.
void RenamerUI_FileListWindow::FitTexts(QLabel* caption, QFrame* separator) {
    TextRoom::WidenRight(caption);
    // Only the left edges move, so the right edges stay where they are: an overlap of 10 turns the
    // pop-up's x of 82 and width of 237 into 92 and 227, still ending at 319, clear of the "編集"
    // button.
    if (const int overlap = TextRoom::Overlap(caption, popScripts_)) {
        for (QWidget* w : std::initializer_list<QWidget*>{popScripts_, stScript_})
            w->setGeometry(w->geometry().adjusted(overlap, 0, 0, 0));
    }
    const auto twoLines = [](const QLabel* label) {
        // Measures a two-line sample in the label's own font; the rectangle is made very tall so
        // that its height does not limit the result.
        return QFontMetrics(label->font())
            .boundingRect(QRect(0, 0, label->width(), 1 << 20), Qt::TextWordWrap, QStringLiteral("Ag国\nAg国"))
            .height();
    };
    // Labels grow but never shrink. If two lines need 40 pixels, the script label's 35 grow by 5
    // and the list's top moves from 99 to 104 while its bottom stays in place.
    if (const int more = twoLines(stScript_) - stScript_->height(); more > 0) {
        stScript_->resize(stScript_->width(), stScript_->height() + more);
        lbFiles_->setGeometry(lbFiles_->geometry().adjusted(0, more, 0, 0));
    }
    if (const int more = twoLines(stErr_) - stErr_->height(); more > 0) {
        stErr_->resize(stErr_->width(), stErr_->height() + more);
        // Keeps the separator's top 8 pixels below the hint's last pixel row. At its first height
        // of 32 the hint ends at 385, which leaves 5 pixels to spare. Grown to 40 it ends at 393,
        // so 393 + 8 - 398 = 3: the lower rows move down 3 and the window becomes 465 high.
        const int below = std::max(0, stErr_->geometry().bottom() + 8 - separator->y());
        TextRoom::ShiftDown({separator, cbShouldSaveExtension_, pushButton4_, pushButton3_}, below);
        setFixedSize(width(), height() + below);
    }
}

void RenamerUI_FileListWindow::InitWithRenamer(const RenamerRef& renamer) {
    // Bound before the library loads, because ChangeScript does nothing without a job.
    linkedRenamer_ = renamer;
    if (!renamer) {
        close();
        return;
    }
    LoadScriptLibrary();
    // No member may be used after this call, as the object is gone by then.
    exec(); // deletes the window when it has closed
}

// Blocks the combo box's signal and calls the handler directly, so the handler runs exactly once.
// It runs even if the row is already current, a case in which setCurrentIndex would emit nothing;
// PushButton1_Action relies on this when the custom script is edited again.
void RenamerUI_FileListWindow::SelectRow(int row) {
    {
        const QSignalBlocker quiet(popScripts_);
        popScripts_->setCurrentIndex(row);
    }
    PopScripts_Change();
}

void RenamerUI_FileListWindow::LoadScriptLibrary() {
    libDict_ = RenamerMng::ScriptLibrary();
    // Guarantees at least one entry, so that row 0 exists for SelectRow below.
    if (!libDict_->HasKey(kCustom)) libDict_->SetValue(kCustom, QStringLiteral("[ファイル名]"));
    {
        // Clearing the box and adding the first item both change the current index; unblocked,
        // they would run the handler in the middle of the rebuild, before SelectRow does so
        // deliberately.
        const QSignalBlocker quiet(popScripts_);
        popScripts_->clear();
        for (const Variant& key : libDict_->Keys())
            popScripts_->addItem(key.StringValue(), QString::fromLatin1(kScriptTag));
    }
    SelectRow(0);
    const QSignalBlocker quiet(popScripts_);
    popScripts_->insertSeparator(popScripts_->count());
    popScripts_->addItem(QStringLiteral("リストを編集..."), QString::fromLatin1(kEditListTag));
}

// Acts by the row's tag, not its position. An index of -1 (an empty box) and a row with neither
// tag, such as the separator, do nothing.
void RenamerUI_FileListWindow::PopScripts_Change() {
    const int row = popScripts_->currentIndex();
    if (row < 0) return;
    const QString tag = popScripts_->itemData(row).toString();
    if (tag == QLatin1String(kScriptTag)) {
        const QString key = popScripts_->itemText(row);
        if (libDict_ && libDict_->HasKey(key)) ChangeScript(libDict_->Value(key).StringValue());
    } else if (tag == QLatin1String(kEditListTag) && libDict_) {
        auto* library = new RenamerUI_ScriptLibWindow(this);
        library->InitWithLibDict(libDict_);
        library->exec(); // deletes the window when it has closed
        // Rebuilds the box and moves it off the edit row. This does not loop, since row 0 carries
        // the script tag and leads to ChangeScript.
        LoadScriptLibrary();
    }
}

void RenamerUI_FileListWindow::ChangeScript(const QString& script) {
    if (!linkedRenamer_) return;
    stScript_->setText(script);
    // The hook must be in place before SetScript, or the end of this first preview would not
    // refresh the list. A hook that is already set is kept.
    if (!linkedRenamer_->OnFinish) linkedRenamer_->OnFinish = std::make_shared<TUpdateRenameFileListWindow>(this);
    linkedRenamer_->SetScript(script);
    ShowPreviewState();
}

// Callers that get true leave the status line alone. When no preview is running, nothing is
// touched; in particular "実行" is not enabled here, as that is left to UpdateList.
bool RenamerUI_FileListWindow::ShowPreviewState() {
    // The job looks at the files' disk on a worker: until the list is
    // refreshed, the window says so and holds "実行" (as it holds its choices
    // while the renames run), whatever is selected meanwhile. No severity
    // icon: nothing is known of the new names yet.
    if (!linkedRenamer_ || !linkedRenamer_->IsPreviewing()) return false;
    canErr_->clear();
    stErr_->setText(MC::Loading_r());
    pushButton3_->setEnabled(false);
    return true;
}

void RenamerUI_FileListWindow::UpdateList() {
    if (!linkedRenamer_) return;
    try {
        model_->Refresh(linkedRenamer_);
        // withProblems counts entries, not problems: one entry with two type 1 problems and
        // another with a type 3 problem give Summary(3, 2).
        int64_t worst = 0, withProblems = 0;
        for (int64_t i = 0; i < linkedRenamer_->Count(); ++i) {
            const RenamerEntryRef entry = linkedRenamer_->GetEntryAtIndex(i);
            if (entry->CountError() == 0) continue;
            ++withProblems;
            worst = std::max(worst, entry->WorstType());
        }
        SetErrMsg(worst, Summary(worst, withProblems), true);
        pbSave_->setEnabled(true);
        pushButton3_->setEnabled(true);
    } catch (const std::exception&) {
        // A refresh that throws is reported here and goes no further. The buttons then keep their
        // state, so "実行" stays held if the preview had held it.
        ErrMng::Error(QStringLiteral("RenamerUI_FileListWindow.UpdateList"));
    }
}

// Messages for a selected row or a running job pass isDefault as false, so the stored summary
// survives them and SetDefaultErrMsg can bring it back.
void RenamerUI_FileListWindow::SetErrMsg(int64_t type, const QString& message, bool isDefault) {
    const Picture icon = PicUtil::PicUtil_ResizePicture(RenamerIcons::StatusIcon(type), 32, 32, true, 1.0f);
    canErr_->setPixmap(RenamerIcons::ToPixmap(icon));
    stErr_->setText(message);
    if (isDefault) {
        crDefaultErrType_ = type;
        crDefaultMsg_ = message;
    }
}

void RenamerUI_FileListWindow::SetDefaultErrMsg() {
    if (ShowPreviewState()) return;
    SetErrMsg(crDefaultErrType_, crDefaultMsg_, false);
}

void RenamerUI_FileListWindow::LBFiles_Change() {
    // A row's problems are those of the names the preview is replacing.
    if (ShowPreviewState()) return;
    const QModelIndexList rows = lbFiles_->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        SetDefaultErrMsg();
        return;
    }
    if (!linkedRenamer_) return;
    const RenamerEntryRef entry = linkedRenamer_->GetEntryAtIndex(rows.first().row());
    if (!entry) {
        SetDefaultErrMsg();
        return;
    }
    // The most severe problem, the earliest among equals.
    int64_t type = 0;
    QString message = QStringLiteral("この項目にエラーはありません。");
    // Walking backwards with >= lets an earlier problem replace a later one of equal type. For
    // types 1, 3, 3 the third is taken first, then the second replaces it, and the first is too
    // low, so the second one's message is shown.
    for (int64_t i = entry->CountError() - 1; i >= 0; --i) {
        const RenamerErrorRef error = entry->GetError(i);
        if (error->Type() >= type) {
            type = error->Type();
            message = error->Msg();
        }
    }
    SetErrMsg(type, message, false);
}

void RenamerUI_FileListWindow::PushButton1_Action() {
    if (!linkedRenamer_) return;
    const QString before = linkedRenamer_->Script();
    linkedRenamer_->OpenEditorWindow();
    const QString after = linkedRenamer_->Script();
    ShowPreviewState(); // the editor's preview may still be looking
    // A cancelled edit also ends here, since the editor then gives the job its old script back.
    if (after == before) return;
    // Stored before SelectRow, whose handler reads the script back from libDict_ under this key
    // and hands it to the job.
    libDict_->SetValue(kCustom, after);
    stScript_->setText(after);
    const int row = popScripts_->findText(kCustom);
    if (row >= 0) SelectRow(row);
}

void RenamerUI_FileListWindow::PBSave_Action() {
    if (!linkedRenamer_) return;
    const QString name = ModMessage::Msg_GetUserInputValue(popScripts_->currentText() + QStringLiteral("のコピー"),
                                                          QStringLiteral("名前"), QString(), this);
    // An empty name means nothing is saved.
    if (name.isEmpty()) return;
    libDict_->SetValue(name, linkedRenamer_->Script());
    // The reload puts the new name into the pop-up, and also selects row 0 and applies that script
    // to the job.
    LoadScriptLibrary();
}

void RenamerUI_FileListWindow::CBShouldSaveExtension_Action() {
    if (!linkedRenamer_) return;
    linkedRenamer_->ShouldSaveExtension = cbShouldSaveExtension_->isChecked();
    // Kept in a local because the next call empties the job's script. Taking the script out and
    // putting it back hands it to the job anew, now with the changed flag.
    const QString script = linkedRenamer_->Script();
    linkedRenamer_->SetScript(QString());
    linkedRenamer_->SetScript(script);
    ShowPreviewState();
}

void RenamerUI_FileListWindow::PushButton3_Action() {
    // Repeats in code what the disabled button already prevents, so a direct call cannot start a
    // second run or rename from an unfinished preview.
    if (!linkedRenamer_ || linkedRenamer_->IsExecuting() || linkedRenamer_->IsPreviewing()) return;
    // A reference of its own, also captured by the callback, because done() drops linkedRenamer_
    // if the window closes during the run.
    const RenamerRef job = linkedRenamer_;
    // The renames run on a worker: the window says so and answers, its
    // choices held until they are done.
    setEnabled(false);
    SetErrMsg(0, MC::Running_r(), false);
    // Dropped when the window has closed meanwhile.
    job->ExecuteLater([window = QPointer<RenamerUI_FileListWindow>(this), job](const Renamer::Outcome& outcome) {
        if (window) window->Executed(job, outcome);
    });
}

void RenamerUI_FileListWindow::Executed(const RenamerRef& job, const Renamer::Outcome& outcome) {
    // Undoes the disabling from PushButton3_Action for both outcomes, before the window either
    // closes or stays for the user.
    setEnabled(true);
    if (outcome.failed == 0) {
        // Works through the parameter, since closing this window runs done(), which clears
        // linkedRenamer_.
        job->CloseEditorWindow();
        job->CloseFileListWindow();
        if (isVisible()) close(); // a window the job did not open
        return;
    }
    // Some files kept their names: the window stays, with the failed rows
    // marked and the counts.
    UpdateList();
    // Must follow UpdateList, which stores its own summary as the default; the counts then replace
    // it and come back whenever no row is selected. With 8 renamed and 2 failed the text starts
    // "8項目の名前を変更しました。2項目は".
    SetErrMsg(3,
              QString::number(outcome.renamed) + QStringLiteral("項目の名前を変更しました。") +
                  QString::number(outcome.failed) +
                  QStringLiteral("項目は変更できませんでした。×アイコンの項目を選択すると理由が表示されます。"),
              true);
}

void RenamerUI_FileListWindow::PushButton4_Action() {
    if (!linkedRenamer_) {
        close();
        return;
    }
    // Copied first, because done() clears the member while the job is still needed for the calls
    // below.
    const RenamerRef job = linkedRenamer_;
    job->CloseEditorWindow();
    job->CloseFileListWindow();
    if (isVisible()) close(); // a window the job did not open
}

void RenamerUI_FileListWindow::done(int result) {
    // From here on, a late finish hook or signal finds no job, and its handler returns without
    // touching the list.
    linkedRenamer_.reset();
    QDialog::done(result);
}

void RenamerUI_FileListWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // QDialog's own Escape handling would close just this dialog; going through the button
        // also has the job close its editor.
        pushButton4_->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

TUpdateRenameFileListWindow::TUpdateRenameFileListWindow(RenamerUI_FileListWindow* target) : ParamTarget(target) {
    SetTaskName(QStringLiteral("ファイル名の一括編集：リストの更新"));
}

Variant TUpdateRenameFileListWindow::RunTask(const Variant&) {
    // The pointer turns null once the window is destroyed. If the window is closed but not yet
    // destroyed, UpdateList returns by itself because the job reference is already gone.
    if (ParamTarget) ParamTarget->UpdateList();
    return Variant();
}

} // namespace kavio
