/*
 * Runs the modal window in which a job's rename script is edited. Each change of the script field
 * compiles a throwaway statement and shows its error, or an all-clear message, in the status line.
 * The three palettes insert ready-made elements by double-click or drag, and selecting a row shows
 * its help. The job sees the script only when OK or Preview writes it, and Cancel puts back the
 * one saved on opening. Closing passes through done, which drops the link to the job, so every
 * write to the job must come before it.
 */
#include "renamer/ui/RenamerUI_Editor.h"

#include "core/geometry/TextRoom.h"
#include "renamer/rules/RenamerStatement.h"
#include "renamer/ui/RenamerIcons.h"
#include "renamer/ui/RenamerPalette.h"
#include "runtime/PlainText.h"

#include <QtCore/QMimeData>
#include <QtCore/QtMath>
#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtGui/QTextCursor>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>

namespace kavio {

namespace {

QFont SystemFont(int points) {
    QFont font;
    font.setPointSize(points);
    return font;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text, const QRect& frame) {
    auto* label = PlainText::NewLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(frame);
    return label;
}

QFrame* Separator(QWidget* parent, const char* name, const QRect& frame) {
    auto* line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(frame);
    return line;
}

// Buttons in a dialog are auto-default unless told otherwise, and the focused one would then take
// the Enter key; switching this off leaves Enter to the one button set as default.
QPushButton* Button(QWidget* parent, const char* name, const QString& text, const QRect& frame) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(frame);
    button->setAutoDefault(false);
    return button;
}

void Fill(RenamerPaletteList* list, const std::vector<RenamerPalette::Row>& rows) {
    for (const RenamerPalette::Row& row : rows) {
        // Giving the list as parent appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(row.text, list);
        item->setData(RenamerPaletteList::kHelpRole, row.help);
    }
}

} // namespace

// Rows can be dragged out but nothing can be dropped in, so the palettes keep their contents and
// order.
RenamerPaletteList::RenamerPaletteList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFont(SystemFont(12));
}

// Plain text is a format the script field accepts, so a dragged row drops there as its text.
QStringList RenamerPaletteList::mimeTypes() const {
    return {QStringLiteral("text/plain")};
}

QMimeData* RenamerPaletteList::mimeData(const QList<QListWidgetItem*>& items) const {
    // Without data the view starts no drag. Otherwise the caller takes over the new object.
    if (items.isEmpty()) return nullptr;
    auto* data = new QMimeData;
    data->setText(items.first()->text());
    return data;
}

RenamerUI_Editor::RenamerUI_Editor(QWidget* parent) : QDialog(parent) {
    // The window deletes itself once closed, so it must be created with new, and nothing may use
    // it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("ファイル名を編集"));
    // CustomizeWindowHint switches off the default title bar buttons; only those listed here are
    // shown.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setFixedSize(646, 372);
    CreateControls();
}

// The width of 139 is a starting value that FitPalettes may enlarge. With lefts of 20, 171 and 322
// the gap between palettes is 12, as 20 + 139 + 12 = 171, and the description at 473 continues the
// pattern.
RenamerPaletteList* RenamerUI_Editor::Palette(int left) {
    auto* list = new RenamerPaletteList(this);
    list->setGeometry(left, 126, 139, 178);
    connect(list, &QListWidget::itemSelectionChanged, this, [this, list] { ListBox_Change(list); });
    connect(list, &QListWidget::itemDoubleClicked, this, [this, list] { ListBox_DoubleClick(list); });
    return list;
}

void RenamerUI_Editor::CreateControls() {
    efScript_ = new QPlainTextEdit(this);
    efScript_->setObjectName(QStringLiteral("EFScript"));
    efScript_->setGeometry(115, 14, 511, 44);
    // Tab moves to the next control instead of entering a character, which outside brackets would
    // be a script error.
    efScript_->setTabChangesFocus(true);
    efScript_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    efScript_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The field has no scroll bars and a script need not contain spaces, so lines may break at any
    // character.
    efScript_->setWordWrapMode(QTextOption::WrapAnywhere);

    auto* staticText1 = Label(this, "StaticText1", QStringLiteral("ファイル名："), QRect(20, 17, 83, 20));
    staticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    listBox1_ = Palette(20);
    listBox1_->setObjectName(QStringLiteral("ListBox1"));
    Label(this, "StaticText2", QStringLiteral("ソース"), QRect(20, 107, 83, 20));
    Separator(this, "Separator1", QRect(0, 92, 646, 4));
    listBox2_ = Palette(171);
    listBox2_->setObjectName(QStringLiteral("ListBox2"));
    listBox3_ = Palette(322);
    listBox3_->setObjectName(QStringLiteral("ListBox3"));
    Label(this, "StaticText3", QStringLiteral("選択"), QRect(171, 107, 83, 20));
    Label(this, "StaticText4", QStringLiteral("処理"), QRect(322, 107, 83, 20));
    Separator(this, "Separator2", QRect(0, 316, 646, 4));
    Fill(listBox1_, RenamerPalette::Sources());
    Fill(listBox2_, RenamerPalette::Selectors());
    Fill(listBox3_, RenamerPalette::Actions());

    pushButton1_ = Button(this, "PushButton1", QStringLiteral("OK"), QRect(530, 332, 96, 20));
    pushButton1_->setDefault(true);
    pushButton3_ = Button(this, "PushButton3", QStringLiteral("キャンセル"), QRect(417, 332, 96, 20));

    efDesc_ = new QPlainTextEdit(this);
    efDesc_->setObjectName(QStringLiteral("EFDesc"));
    efDesc_->setGeometry(473, 126, 153, 178);
    efDesc_->setFont(SystemFont(11));
    efDesc_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    efDesc_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    pushButton2_ = Button(this, "PushButton2", QStringLiteral("プレビュー"), QRect(20, 332, 96, 20));
    canErrIcon_ = Label(this, "CanErrIcon", QString(), QRect(115, 64, 16, 16));
    stErrMsg_ = Label(this, "STErrMsg", QString(), QRect(140, 64, 483, 20));
    stErrMsg_->setFont(SystemFont(11));

    // Has to come after the palettes are filled, because it measures their rows, and after the
    // other controls are made, because it moves them and looks some up by object name. Renaming a
    // caption or separator above means changing the name there too.
    FitPalettes();

    QWidget* order[] = {efScript_, listBox1_, listBox2_, listBox3_, pushButton1_, pushButton3_, efDesc_, pushButton2_};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    connect(efScript_, &QPlainTextEdit::textChanged, this, [this] { EFScript_TextChange(); });
    connect(pushButton1_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(pushButton3_, &QPushButton::clicked, this, [this] { PushButton3_Action(); });
    connect(pushButton2_, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
}

// Each palette as wide as its longest row (the rows cannot scroll sideways);
// the palettes after it, their captions and the description move along, and
// the window, its script field, status line, separators and right-hand
// buttons widen by what the palettes took.
void RenamerUI_Editor::FitPalettes() {
    // The width gained so far, which is also how far the next palette must move. If the palettes
    // need 180, 130 and 200, they gain 41, 0 and 61: the second and third move by 41, the
    // description by 102, and the window goes from 646 to 748.
    int grown = 0;
    for (RenamerPaletteList* list : {listBox1_, listBox2_, listBox3_}) {
        // Rows are laid out in fractions of a point: the widest rounded up,
        // and a point to spare, or the list draws it cut with an ellipsis.
        const QFontMetricsF fm(list->font());
        qreal widest = 0;
        for (int i = 0; i < list->count(); ++i) widest = std::max(widest, fm.horizontalAdvance(list->item(i)->text()));
        // The space the style leaves on both sides of an item's text, the focus frame margin and
        // one pixel more.
        const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        const int needed =
            qCeil(widest) + 1 + margins + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
        // This palette and its caption move by what the ones before took.
        QLabel* caption = list == listBox1_ ? nullptr : findChild<QLabel*>(list == listBox2_ ? QStringLiteral("StaticText3") : QStringLiteral("StaticText4"));
        // Moved before this palette's own gain is added to `grown`; the other way round it would
        // move by its own widening too.
        TextRoom::ShiftRight({list}, grown);
        if (caption) TextRoom::ShiftRight({caption}, grown);
        // Palettes are only widened; one with short rows keeps its width.
        const int more = std::max(0, needed - list->width());
        list->resize(list->width() + more, list->height());
        grown += more;
    }
    if (grown == 0) return;
    // The preview button stands at the left edge, so it stays where it is.
    TextRoom::ShiftRight({efDesc_, pushButton1_, pushButton3_}, grown);
    for (QWidget* w : std::initializer_list<QWidget*>{efScript_, stErrMsg_, findChild<QFrame*>(QStringLiteral("Separator1")),
                                                      findChild<QFrame*>(QStringLiteral("Separator2"))})
        w->resize(w->width() + grown, w->height());
    // The old fixed size would hold the window back, so a new one is set.
    setFixedSize(width() + grown, height());
}

// Returns only when the dialog has closed. Without a job it closes at once and the event loop is
// never entered.
void RenamerUI_Editor::InitWithRenamer(const RenamerRef& renamer) {
    linkedRenamer_ = renamer;
    if (!renamer) {
        close();
        return;
    }
    // Kept for Cancel, as a preview may change the job's script while the window is open.
    orgScript_ = renamer->Script();
    efScript_->setPlainText(orgScript_);
    EFScript_TextChange(); // also for the empty script, which changes no text
    exec(); // deletes the window when it has closed
}

void RenamerUI_Editor::SetDescription(const QString& text) {
    // The help lines are joined by carriage returns; the text area breaks
    // lines at line feeds.
    efDesc_->setPlainText(QString(text).replace(QChar(13), QChar(10)));
}

// Only compiles: the statement is never executed and ends with this call, so typing touches no
// file and not the job. An unbracketed "abc" shows the error's message followed by " at: 0" and
// the stop icon.
void RenamerUI_Editor::EFScript_TextChange() {
    const QString script = efScript_->toPlainText();
    if (script.isEmpty()) {
        canErrIcon_->clear();
        // -1 stands for no icon, unlike 0, which is the icon for a correct script.
        shownIconType_ = -1;
        stErrMsg_->setText(QString());
        return;
    }
    const RenamerStatement statement(script);
    int64_t icon = 0;
    QString message = QStringLiteral("構文は適切です。「プレビュー」ボタンで適用結果をプレビューできます。");
    if (const RenamerErrorRef& error = statement.CompileErr) {
        message = error->Msg() + QStringLiteral(" at: ") + QString::number(error->Position());
        // A type outside 1 to 3 shows its message without an icon; passed on to SmallIcon it would
        // get the picture for no problem.
        icon = error->Type() >= 1 && error->Type() <= 3 ? error->Type() : -1;
    }
    shownIconType_ = icon;
    if (icon < 0) canErrIcon_->clear();
    else canErrIcon_->setPixmap(RenamerIcons::ToPixmap(RenamerIcons::SmallIcon(icon)));
    stErrMsg_->setText(message);
}

void RenamerUI_Editor::ListBox_Change(RenamerPaletteList* list) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    // When the selection is cleared, the last help text stays.
    if (selected.isEmpty()) return;
    SetDescription(selected.first()->data(RenamerPaletteList::kHelpRole).toString());
}

void RenamerUI_Editor::ListBox_DoubleClick(RenamerPaletteList* list) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty()) return;
    // textCursor returns a copy, so it is set back after the insertion; the next double-click then
    // inserts behind this element. The insertion changes the text, which also brings the status
    // line up to date.
    QTextCursor cursor = efScript_->textCursor();
    cursor.insertText(selected.first()->text()); // replaces the selection, if any
    efScript_->setTextCursor(cursor);
}

// The job is asked to close the window first. If that has done so, the window is no longer visible
// and the second close is skipped.
void RenamerUI_Editor::CloseThroughJob() {
    // The close drops the link: hold the job until the call returns.
    if (const RenamerRef job = linkedRenamer_) job->CloseEditorWindow();
    if (isVisible()) close(); // an editor the job did not open
}

// The script is handed over before closing, because closing clears linkedRenamer_.
void RenamerUI_Editor::PushButton1_Action() {
    if (linkedRenamer_) linkedRenamer_->SetScript(efScript_->toPlainText());
    CloseThroughJob();
}

// The job's script differs from the saved one after a preview with changes; only then is it set
// back, so a plain cancel leaves the job alone.
void RenamerUI_Editor::PushButton3_Action() {
    if (linkedRenamer_ && linkedRenamer_->Script() != orgScript_) linkedRenamer_->SetScript(orgScript_);
    CloseThroughJob();
}

// The window stays open and orgScript_ is left as it was, so Cancel can still undo any number of
// previews.
void RenamerUI_Editor::PushButton2_Action() {
    if (linkedRenamer_) linkedRenamer_->SetScript(efScript_->toPlainText());
}

// Both accept and reject end here, so the link is released however the dialog finishes, before the
// base class hides the window.
void RenamerUI_Editor::done(int result) {
    linkedRenamer_.reset();
    QDialog::done(result);
}

void RenamerUI_Editor::keyPressEvent(QKeyEvent* event) {
    // Escape would make QDialog reject directly, leaving a previewed script in the job; clicking
    // Cancel instead restores the saved one. Other keys keep the dialog's usual handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        pushButton3_->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kavio
