/*
 * Builds and runs the modal question shown when a copied or moved item meets another at its
 * destination. DialogQuestion makes one window per question: filling it writes the texts at once
 * and starts a thread for each cell picture and a background count for each folder, then the
 * dialog's event loop runs until an answer ends it. Pictures and counts come back to the main
 * thread and are put into the labels only there. The controls sit at fixed coordinates, and on
 * resizing only the bottom row moves. The answers are read from the controls after the loop has
 * ended and before the window is destroyed.
 */
#include "fileops/copymove/WinCopyMoveActionCollisionResolver.h"

#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "core/threads/MivoCallback.h"
#include "core/util/Helpers.h"
#include "fileops/copymove/FileCounter.h"
#include "folderview/panels/KavioFileView.h"
#include "messages/MC.h"
#include "model/KavioFile.h"
#include "runtime/PlainText.h"

#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace kavio {

namespace {

// The fixed coordinates below belong to this size, and resizeEvent derives the bottom row's
// margins from it, so changing either number changes those margins.
constexpr int kWinCopyMoveActionCollisionResolverWidth = 401;
constexpr int kWinCopyMoveActionCollisionResolverHeight = 496;
// Shared by the canvas labels and the pictures drawn for them, so that a picture matches its
// label.
constexpr int kCanvasSide = 100;
// Dates reach the right margin: a short time with seconds does not fit in 116.
constexpr int kDateWidth = 156;

// The label belongs to its parent, so callers drop the returned pointer for fixed captions and
// keep it only where a text or picture is set later. No layout manager moves the label afterwards.
QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& rect, const QString& caption, bool bold,
                  bool small, bool multiLine = false) {
    auto* label = PlainText::NewLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(rect);
    label->setWordWrap(multiLine);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (small || bold) {
        QFont font = label->font();
        // The layout is in points of 1/72 inch: 11 of them are 11 pixels here.
        if (small) font.setPixelSize(11);
        font.setBold(bold);
        label->setFont(font);
    }
    return label;
}

// The question with the name, shortened in its middle when the whole text
// would need more lines than the label has: a long name would push the
// question's last line out of its box.
QString FittedQuestion(const QLabel& label, const QString& kind, const QString& name) {
    auto question = [&kind](const QString& shown) {
        return MC::FillMsg(MC::Msg_CopyMove_CollisionWarn(), kind, shown);
    };
    const QFontMetrics metrics(label.font());
    const QRect room = label.contentsRect();
    auto fits = [&](const QString& text) {
        // The height of 100000 lets the text wrap into as many lines as the label's width demands;
        // only the resulting height is compared with the room.
        const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 100000),
                                                  int(label.alignment()) | Qt::TextWordWrap, text);
        return needed.height() <= room.height();
    };
    if (fits(question(name))) return question(name);
    // Halves the range of pixel widths until the widest fitting one is left. From 0 to 400 the
    // first try is 200; if it fits the next is 300, otherwise the range ends at 199 and the next
    // is 100. The + 1 rounds up: with 5 and 6 left, rounding down would try 5 again without end
    // whenever it fits.
    int shortest = 0, longest = metrics.horizontalAdvance(name);
    while (shortest < longest) {
        const int width = (shortest + longest + 1) / 2;
        if (fits(question(metrics.elidedText(name, Qt::ElideMiddle, width))))
            shortest = width;
        else
            longest = width - 1;
    }
    return question(metrics.elidedText(name, Qt::ElideMiddle, shortest));
}

// An invalid date gives an empty text, so its place in the dialog stays blank.
QString DateText(const QDateTime& when) {
    if (!when.isValid()) return QString();
    const QLocale locale;
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(when.time(), QLocale::ShortFormat);
}

} // namespace

WinCopyMoveActionCollisionResolver::WinCopyMoveActionCollisionResolver(QWidget* parent) : QDialog(parent) {
    setModal(true);
    setSizeGripEnabled(false);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    setMinimumSize(64, 64);
    // The size is set before the controls are built, because BuildControls ends by placing the
    // bottom row from width() and height().
    resize(kWinCopyMoveActionCollisionResolverWidth, kWinCopyMoveActionCollisionResolverHeight);
    BuildControls();
}

WinCopyMoveActionCollisionResolver::~WinCopyMoveActionCollisionResolver() = default;

// The source is laid out above the destination. Message, paths and dates share one right edge: 20
// + 361, 132 + 249 and 225 + 156 all come to 381. The path, size and date values stay empty until
// Fill writes them.
void WinCopyMoveActionCollisionResolver::BuildControls() {
    lbMsg_ = MakeLabel(this, "LbMsg", QRect(20, 14, 361, 56), MC::Msg_CopyMove_CollisionWarn(), false, false, true);
    pmMethod_ = new QComboBox(this);
    pmMethod_->setObjectName(QStringLiteral("PMMethod"));
    pmMethod_->setGeometry(69, 82, 236, 20);
    MakeLabel(this, "Label2", QRect(20, 122, 230, 20), MC::Msg_CopyMove_SourceItem(), false, false);
    canvas1_ = MakeLabel(this, "Canvas1", QRect(20, 155, kCanvasSide, kCanvasSide), QString(), false, false);
    MakeLabel(this, "Label4", QRect(132, 154, 67, 14), MC::Path_c(), true, true);
    lbSPath_ = MakeLabel(this, "LbSPath", QRect(132, 171, 249, 29), QString(), false, true, true);
    MakeLabel(this, "Label8", QRect(132, 205, 81, 14), MC::Size_c(), true, true);
    lbSSize_ = MakeLabel(this, "LbSSize", QRect(225, 205, 100, 14), QString(), false, true);
    MakeLabel(this, "Label9", QRect(132, 224, 81, 14), MC::CreationDate_c(), true, true);
    lbSCDate_ = MakeLabel(this, "LbSCDate", QRect(225, 224, kDateWidth, 14), QString(), false, true);
    MakeLabel(this, "Label10", QRect(132, 243, 81, 14), MC::ModificationDate_c(), true, true);
    lbSMDate_ = MakeLabel(this, "LbSMDate", QRect(225, 243, kDateWidth, 14), QString(), false, true);
    MakeLabel(this, "Label3", QRect(20, 288, 225, 20), MC::Msg_CopyMove_DestItem(), false, false);
    canvas2_ = MakeLabel(this, "Canvas2", QRect(20, 320, kCanvasSide, kCanvasSide), QString(), false, false);
    MakeLabel(this, "Label6", QRect(132, 320, 67, 14), MC::Path_c(), true, true);
    lbDPath_ = MakeLabel(this, "LbDPath", QRect(132, 337, 249, 29), QString(), false, true, true);
    MakeLabel(this, "Label14", QRect(132, 368, 81, 14), MC::Size_c(), true, true);
    lbDSize_ = MakeLabel(this, "LbDSize", QRect(225, 368, 100, 14), QString(), false, true);
    MakeLabel(this, "Label15", QRect(132, 387, 81, 14), MC::CreationDate_c(), true, true);
    lbDCDate_ = MakeLabel(this, "LbDCDate", QRect(225, 387, kDateWidth, 14), QString(), false, true);
    MakeLabel(this, "Label16", QRect(132, 406, 81, 14), MC::ModificationDate_c(), true, true);
    lbDMDate_ = MakeLabel(this, "LbDMDate", QRect(225, 406, kDateWidth, 14), QString(), false, true);

    cbApplyAll_ = new QCheckBox(MC::ApplyForAll(), this);
    cbApplyAll_->setObjectName(QStringLiteral("CBApplyAll"));
    pushButton2_ = new QPushButton(MC::CancelStop(), this);
    pushButton2_->setObjectName(QStringLiteral("PushButton2"));
    // An auto-default button becomes the default while it has the focus, and Return would then
    // cancel. Switched off, Return keeps meaning OK.
    pushButton2_->setAutoDefault(false);
    pushButton1_ = new QPushButton(MC::OK(), this);
    pushButton1_->setObjectName(QStringLiteral("PushButton1"));
    pushButton1_->setDefault(true);
    connect(pushButton1_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(pushButton2_, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    // Tab goes from the method to OK, then to the stop button and the checkbox, which is not the
    // order in which they were created.
    setTabOrder(pmMethod_, pushButton1_);
    setTabOrder(pushButton1_, pushButton2_);
    setTabOrder(pushButton2_, cbApplyAll_);
    // A hidden window gets its resize event only when it is shown, so the bottom row is placed by
    // hand here. The null event makes resizeEvent leave out the base class.
    resizeEvent(nullptr);
}

// At the starting height of 496 the row's top is 496 - 40 = 456, at 600 it is 560. In the same way
// OK stands at x 301 in a width of 401 and at 401 in a width of 501. The three controls must
// exist, as their pointers are not tested.
void WinCopyMoveActionCollisionResolver::resizeEvent(QResizeEvent* event) {
    if (event) QDialog::resizeEvent(event);
    // The box and the buttons keep their distance to the bottom (and right) edge.
    const int top = height() - (kWinCopyMoveActionCollisionResolverHeight - 456);
    cbApplyAll_->setGeometry(20, top, 142, 20);
    pushButton2_->setGeometry(width() - (kWinCopyMoveActionCollisionResolverWidth - 213), top, 76, 20);
    pushButton1_->setGeometry(width() - (kWinCopyMoveActionCollisionResolverWidth - 301), top, 80, 20);
}

// Only this path sets the flag to true. Escape and the close button use QDialog's own reject, so a
// new dialog keeps its initial false and reads as cancelled.
void WinCopyMoveActionCollisionResolver::PushButton1_Action() {
    isSelectOk_ = true;
    accept();
}

void WinCopyMoveActionCollisionResolver::PushButton2_Action() {
    isSelectOk_ = false;
    reject();
}

// Gives the row's untranslated tag, so callers can compare it whatever the user's language. Before
// the first filling the list is empty, the index is -1 and the answer is an empty string.
QString WinCopyMoveActionCollisionResolver::AnsMethod() const {
    const int row = pmMethod_->currentIndex();
    return row < 0 ? QString() : pmMethod_->itemData(row).toString();
}

bool WinCopyMoveActionCollisionResolver::AnsIsApplyAll() const { return cbApplyAll_->isChecked(); }

// 1024 bytes still give the dash and 1025 is the first count to be formatted; the 0 of an empty
// folder gives the dash too.
QString WinCopyMoveActionCollisionResolver::SizeText(int64_t bytes) {
    if (bytes <= 1024) return QStringLiteral("-");
    return TypeExchanger::TCast_MakeSizeStr(bytes, QStringLiteral("####.0"));
}

void WinCopyMoveActionCollisionResolver::ShowWithCollision(const FolderItem& source, const FolderItem& destination,
                                                           bool isCopy) {
    ShowWithCollision(CollisionFacts::Read(source, destination), isCopy);
}

// exec runs an event loop of its own, which delivers the pictures and counts started by Fill while
// the dialog is open.
void WinCopyMoveActionCollisionResolver::ShowWithCollision(const CollisionFacts& facts, bool isCopy) {
    Fill(facts, isCopy);
    exec();
}

void WinCopyMoveActionCollisionResolver::Fill(const FolderItem& source, const FolderItem& destination, bool isCopy) {
    Fill(CollisionFacts::Read(source, destination), isCopy);
}

// clear() keeps the choices from doubling when the dialog is filled again. FillPanel has to run
// before CountFolder: it writes the item's own length into the size label, which CountFolder then
// replaces with the running text.
void WinCopyMoveActionCollisionResolver::Fill(const CollisionFacts& facts, bool isCopy) {
    const bool sourceIsFolder = facts.sourceIsFolder;
    pmMethod_->clear();
    pmMethod_->addItem(MC::KeepBoth(), QStringLiteral("keepboth"));
    pmMethod_->addItem(MC::Replace(), QStringLiteral("replace"));
    pmMethod_->addItem(MC::Skip(), QStringLiteral("skip"));
    // The source alone decides whether merging is offered; the destination's kind only decides
    // whether it is counted.
    if (sourceIsFolder) pmMethod_->addItem(MC::Merge(), QStringLiteral("merge"));
    pmMethod_->setCurrentIndex(0);
    setWindowTitle(MC::Kavio() + QStringLiteral(" : ") + (isCopy ? MC::Copy() : MC::Move()));
    lbMsg_->setText(FittedQuestion(*lbMsg_, sourceIsFolder ? MC::Folder() : MC::File(), facts.source.Name()));
    FillPanel(facts.source, facts.sourceStat, lbSPath_, lbSSize_, lbSCDate_, lbSMDate_);
    FillPanel(facts.destination, facts.destinationStat, lbDPath_, lbDSize_, lbDCDate_, lbDMDate_);
    DrawCellPicturesLater(facts.source, facts.destination);
    // The finish callback needs the main thread, which is busy here, so it finds both counters
    // stored however quickly a walk ends.
    if (sourceIsFolder) counterS_ = CountFolder(facts.source, lbSSize_);
    if (facts.destinationIsFolder) counterD_ = CountFolder(facts.destination, lbDSize_);
}

void WinCopyMoveActionCollisionResolver::FillPanel(const FolderItem& item, const FileStat& stat, QLabel* path,
                                                   QLabel* size, QLabel* created, QLabel* modified) {
    // The path as it reads, not in the shell's form with its backslashes.
    path->setText(item.NativePath());
    size->setText(SizeText(stat.length));
    created->setText(DateText(stat.Created()));
    modified->setText(DateText(stat.Modified()));
}

// Each filling has its own number, which travels with the worker to the posted result. After a
// second filling filling_ is 2, so a late picture carrying 1 is dropped instead of covering the
// new item's picture.
void WinCopyMoveActionCollisionResolver::DrawCellPicturesLater(const FolderItem& source,
                                                               const FolderItem& destination) {
    canvas1_->clear();
    canvas2_->clear();
    picturesShown_ = 0;
    const int filling = ++filling_;
    // The look is taken here, on the main thread; each cell is private to
    // its worker, which reads the item's icon or picture.
    const StyleSnapshot style = KavioFileView().CurrentStyle();
    // The dialog may be gone before a worker ends. The worker only carries the guarded pointers;
    // they are tested in the posted call, on the dialog's own thread, so it cannot vanish between
    // test and use.
    const QPointer<WinCopyMoveActionCollisionResolver> self(this);
    for (const auto& [item, canvas] : {std::pair{source, canvas1_}, std::pair{destination, canvas2_}}) {
        const QPointer<QLabel> target(canvas);
        StartDetachedBackgroundThread("kavio-cell", [self, target, filling, item, style] {
            // A QImage may be painted on a worker, while a QPixmap belongs to the GUI thread, so
            // the conversion waits for the posted call. A new QImage has undefined contents, hence
            // the transparent fill.
            QImage picture(kCanvasSide, kCanvasSide, QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::transparent);
            try {
                const KavioFileRef file = KavioFile::New(item);
                KavioFileView view;
                view.SetImgSize(72);
                // The painter ends with the try block, so the image is complete before it is
                // copied into the posted call.
                QPainter g(&picture);
                view.PlotImgView(g, *file, 0, 0, kCanvasSide, kCanvasSide, true, 72, style);
            } catch (const std::exception&) {
                return; // gone meanwhile: its canvas stays empty
            }
            MainThreadCallbackExecutor::Post([self, target, filling, picture] {
                if (!self || !target || self->filling_ != filling) return;
                target->setPixmap(QPixmap::fromImage(picture));
                // Counts only pictures really put in place: after a failed one the number stays
                // below 2 and HasCellPictures stays false.
                ++self->picturesShown_;
            });
        });
    }
}

// The callback names its method by a string, so renaming OnFinishCountFolder means changing it
// here too. The running text stays in the label if the walk does not complete.
std::shared_ptr<FileCounter> WinCopyMoveActionCollisionResolver::CountFolder(const FolderItem& folder, QLabel* size) {
    size->setText(MC::Running_r());
    return FileCounter::Start(folder, MivoCallback::New(this, QStringLiteral("OnFinishCountFolder"), {}, true));
}

// The callback does not say which counter ended, so both are tried. Writing a finished one again
// gives the same text.
void WinCopyMoveActionCollisionResolver::OnFinishCountFolder() {
    ShowCount(counterD_, lbDSize_);
    ShowCount(counterS_, lbSSize_);
}

// A file may have no counter, and a walk that is running or was cut short is not finished; the
// label is then left alone. IsFinished is asked before the totals because its true answer is what
// makes them final. A folder with 300 bytes in 3 files shows the dash and, in brackets, the count.
void WinCopyMoveActionCollisionResolver::ShowCount(const std::shared_ptr<FileCounter>& counter, QLabel* size) {
    if (!counter || !counter->IsFinished()) return;
    size->setText(SizeText(counter->GetTotalSize()) + QStringLiteral(" (") +
                  MC::FillCount(MC::NItems(), MC::NItems_One(), counter->GetTotalCount()) + QStringLiteral(")"));
}

// The question the program asks: a new dialog per collision, on top of the
// active window.
class DialogQuestion : public CollisionQuestion {
public:
    // The facts are read before a window exists, so a failure here reaches the caller without a
    // dialog having appeared.
    CollisionAnswer Ask(const FolderItem& source, const FolderItem& destination, bool isCopy) override {
        return AskWith(CollisionFacts::Read(source, destination), isCopy);
    }
    // The window lives on the stack, so its answers are copied out before it goes. The method is
    // filled in after a cancel too, so callers must look at ok first.
    CollisionAnswer AskWith(const CollisionFacts& facts, bool isCopy) override {
        WinCopyMoveActionCollisionResolver window;
        window.ShowWithCollision(facts, isCopy);
        CollisionAnswer answer;
        answer.ok = window.AnsIsOk();
        answer.method = window.AnsMethod();
        answer.applyAll = window.AnsIsApplyAll();
        return answer;
    }
};

// The object keeps no state between questions, so one can serve a whole run of collisions.
std::shared_ptr<CollisionQuestion> DialogCollisionQuestion() { return std::make_shared<DialogQuestion>(); }

} // namespace kavio
