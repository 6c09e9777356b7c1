/*
 * Samples memory and live object counts into a window with a graph and a list. The button and the
 * timer both lead to Update, which writes one slot of the ring, rebuilds the list against the
 * counts it showed before, and redraws the graph; pointer moves redraw the graph alone, with no
 * new sample. The update counter ties these together: it picks the slot to write and, once raised,
 * marks where the oldest sample lies. The check box and the seconds field share the timer, and the
 * field changes the period only while the timer runs.
 */
#include "devtools/WinMemChecker.h"

#include "core/geometry/TextRoom.h"
#include "core/util/NumberFormat.h"
#include "messages/MC.h"
#include "runtime/ImplicitInstance.h"
#include "runtime/PlainText.h"
#include "runtime/RuntimeStats.h"
#include "runtime/script/ScriptText.h"

#include <QtCore/QHash>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTreeWidget>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kavio {

namespace {

constexpr int kMemBaseW = 519;
constexpr int kMemBaseH = 293;

// The number at the start of a field's text, 0 when there is none.
double MemFieldNumber(const QString& text) { return script::TextValue(text.toUtf8()); }

// Seconds as a timer period in whole milliseconds, held within what the
// timer can take.
int MemPeriodMs(double seconds) {
    const double ms = std::trunc(seconds * 1000.0);
    // Written as a negated test so that a NaN also ends here. Zero and negative periods give 0.
    if (!(ms > 0)) return 0;
    // Compared before the cast, because converting a double beyond int's range is undefined. 2.5
    // seconds gives 2500; 3000000 seconds would be 3000000000 ms and is held at 2147483647.
    return ms >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(ms);
}

} // namespace

// The graph's canvas: shows the backdrop picture and reports pointer moves.
class WinMemChecker::GraphCanvas : public QWidget {
public:
    explicit GraphCanvas(WinMemChecker* owner) : QWidget(owner), owner_(owner) {
        // Without tracking, Qt reports moves only while a mouse button is held, and plain pointing
        // would highlight nothing.
        setMouseTracking(true);
        setAutoFillBackground(true);
    }
    void SetBackdrop(QImage image) {
        backdrop_ = std::move(image);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // With no picture, only the automatically filled background shows.
        if (backdrop_.isNull()) return;
        QPainter p(this);
        p.drawImage(0, 0, backdrop_);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        owner_->Canvas1_MouseMove(at.x(), at.y());
    }

private:
    WinMemChecker* owner_;
    QImage backdrop_;
};

WinMemChecker* WinMemChecker::Shared() { return ImplicitInstance<WinMemChecker>::Get(); }
WinMemChecker* WinMemChecker::Instance() { return ImplicitInstance<WinMemChecker>::Open(); }

QWidget* WinMemChecker::Canvas1() const { return canvas1_; }

WinMemChecker::WinMemChecker()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(MC::Bench_MemoryMonitor());
    setMinimumSize(kMemBaseW, kMemBaseH);
    setMaximumSize(32000, 32000);
    // The controls must exist before the first resize event, since resizeEvent places them through
    // unchecked pointers.
    CreateControls();
    resize(kMemBaseW, kMemBaseH);
}

void WinMemChecker::CreateControls() {
    timer1_ = new QTimer(this);
    // Matches the "5" in the seconds field. The timer stays idle until the box is checked.
    timer1_->setInterval(5000);
    connect(timer1_, &QTimer::timeout, this, &WinMemChecker::Update);

    canvas1_ = new GraphCanvas(this);
    staticText1_ = PlainText::NewLabel(MC::Bench_ObjectTotals_c(), this);
    staticText2_ = PlainText::NewLabel(MC::Bench_Latest_c(), this);
    pushButton1_ = new QPushButton(MC::Bench_UpdateNow(), this);
    connect(pushButton1_, &QPushButton::clicked, this, &WinMemChecker::Update);
    checkBox1_ = new QCheckBox(MC::Bench_AutoUpdate_c(), this);
    // The clicked signal follows a click, not setChecked, so code that sets the box directly must
    // call CheckBox1_Action itself to start or stop the timer.
    connect(checkBox1_, &QCheckBox::clicked, this, &WinMemChecker::CheckBox1_Action);
    editField1_ = new QLineEdit(QStringLiteral("5"), this);
    // textChanged also fires for setText, which EditField1_TextChange relies on when it corrects
    // the field.
    connect(editField1_, &QLineEdit::textChanged, this, &WinMemChecker::EditField1_TextChange);
    staticText3_ = PlainText::NewLabel(MC::Bench_Seconds(), this);
    separator1_ = new QFrame(this);
    separator1_->setFrameShape(QFrame::HLine);
    separator1_->setFrameShadow(QFrame::Sunken);

    listBox1_ = new QTreeWidget(this);
    listBox1_->setRootIsDecorated(false);
    listBox1_->setColumnCount(3);
    listBox1_->setHeaderLabels({MC::Bench_ClassName(), MC::Bench_Count(), MC::Bench_Change()});
    listBox1_->setSelectionMode(QAbstractItemView::SingleSelection);
    listBox1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    listBox1_->header()->setSectionsClickable(true);
    listBox1_->header()->setSortIndicatorShown(false);
    connect(listBox1_->header(), &QHeaderView::sectionClicked, this, &WinMemChecker::HeadingClicked);
}

void WinMemChecker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Anchored edges keep their distance to the window's edges.
    const int dw = width() - kMemBaseW, dh = height() - kMemBaseH;
    // The width stays at 200 points, 2 for each of the 100 samples; only the height follows the
    // window.
    canvas1_->setGeometry(23, 26, 200, 200 + dh);
    staticText1_->setGeometry(21, 7, 158, 20);
    staticText2_->setGeometry(235, 7, 124, 20);
    pushButton1_->setGeometry(396 + dw, 255 + dh, 102, 20);
    checkBox1_->setGeometry(218 + dw, 255 + dh, 80, 20);
    editField1_->setGeometry(299 + dw, 254 + dh, 36, 21);
    staticText3_->setGeometry(342 + dw, 255 + dh, 43, 20);
    // Longer captions than the layout's: the box grows to the left, the unit
    // to the right, up to their neighbours.
    TextRoom::WidenLeft(checkBox1_, 23);
    TextRoom::WidenRight(staticText3_, 392 + dw);
    separator1_->setGeometry(0, 238 + dh, 520 + dw, 4);
    listBox1_->setGeometry(235, 26, 265 + dw, 200 + dh);
    // The columns share the list's inner width, beside its scroll bar.
    const int listW = listBox1_->width() - 2 * listBox1_->frameWidth() - listBox1_->verticalScrollBar()->sizeHint().width();
    listBox1_->setColumnWidth(0, listW * 60 / 100);
    listBox1_->setColumnWidth(1, listW * 20 / 100);
    listBox1_->setColumnWidth(2, listW * 20 / 100);
}

QString WinMemChecker::GetByte(double bytes) {
    constexpr double kKB = 1024.0, kMB = 1048576.0, kGB = 1073741824.0;
    if (bytes >= kGB) return FormatNumber(bytes / kGB, QStringLiteral("#.0")) + QStringLiteral(" GB");
    if (bytes >= kMB) return FormatNumber(bytes / kMB, QStringLiteral("#.0")) + QStringLiteral(" MB");
    if (bytes >= kKB) return FormatNumber(bytes / kKB, QStringLiteral("#.0")) + QStringLiteral(" KB");
    return QString::number(int64_t(bytes)) + QStringLiteral(" Byte");
}

void WinMemChecker::Update() {
    canvas1_->SetBackdrop(QImage());
    // Overwrites the oldest sample once the ring is full. After the increment below, the counter
    // modulo 100 points at the oldest slot, the order DrawGraph depends on.
    graphValList_[size_t(updateCount_ % kSamples)] = int64_t(RuntimeStats::MemoryInUse());
    ++updateCount_;

    // The change is against what the list showed before.
    QHash<QString, int64_t> previous;
    // Must run before the list is cleared, as the rows are the sole store of the earlier counts.
    // "0012" reads back as 12.
    for (int row = 0; row < listBox1_->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = listBox1_->topLevelItem(row);
        previous.insert(item->text(0), int64_t(MemFieldNumber(item->text(1))));
    }
    listBox1_->clear();

    for (const RuntimeStats::ClassCount& c : RuntimeStats::LiveClasses()) {
        // A class with no live objects gets no row, so if it returns later it counts as new.
        if (c.name.isEmpty() || c.count <= 0) continue;
        const auto before = previous.constFind(c.name);
        // A class absent from the previous list shows its whole count as the change, as every row
        // does on the first update. From 12 to 9 gives -3.
        const int64_t change = before == previous.constEnd() ? c.count : c.count - before.value();
        auto* item = new QTreeWidgetItem(
            {c.name, FormatNumber(double(c.count), QStringLiteral("0000")),
             FormatNumber(double(change), QStringLiteral("+0000"))});
        listBox1_->addTopLevelItem(item);
    }
    // Refilling loses the chosen order, so it is applied again; -1 means no heading has been
    // clicked yet.
    if (sortColumn_ >= 0) listBox1_->sortItems(sortColumn_, sortOrder_);
    DrawGraph(kSamples - 1);
}

void WinMemChecker::DrawGraph(int highlight) {
    const int w = canvas1_->width(), h = canvas1_->height();
    // At least one pixel each way, because a QImage of zero size is null and cannot be painted on.
    QImage image(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    image.fill(Qt::white);
    int64_t m = 0;
    for (int64_t v : graphValList_) m = std::max(m, v);
    // The zero case avoids a division by zero. At a height of 200, a largest sample of 720 gives
    // 180 / 720 = 0.25 per byte, while a largest of 20 would give 9 and is held at 5.
    const double s = m == 0 ? 5.0 : std::min(5.0, double(h - 20) / double(m));
    QPainter p(&image);
    QColor colour(0x80, 0x80, 0x80);
    for (int x = 0; x < kSamples; ++x) {
        // Column 0 is the oldest slot. After three updates slots 0 to 2 are filled; column 99
        // reads (3 + 99) % 100 = 2, the newest, and the unfilled slots on the left hold 0.
        const int64_t v = graphValList_[size_t((updateCount_ + x) % kSamples)];
        if (x == highlight) {
            p.setPen(QColor(0x80, 0x80, 0x80));
            p.drawText(QPoint(5, 16), GetByte(double(v)));
            colour = QColor(0xFF, 0x30, 0x10);
        } else {
            colour = QColor(0x80, 0x80, 0x80);
        }
        // With the scale of 0.25, a sample of 360 starts at row 110 and fills 90 rows down to the
        // bottom. A sample of 0 starts at the height itself and draws nothing.
        const int64_t top = int64_t(double(h) - double(v) * s);
        if (h - top > 0) p.fillRect(QRect(2 * x, int(top), 2, int(h - top)), colour);
    }
    // Ends painting before the image is copied below, so that the copies can share its pixels.
    p.end();
    graph_ = image;
    canvas1_->SetBackdrop(image);
}

// Halves the position because bars are 2 points wide: x = 7 gives column 3. From x = 200 on, the
// column matches no bar, so neither highlight nor size is drawn.
void WinMemChecker::Canvas1_MouseMove(int x, int /*y*/) { DrawGraph(int(double(x) * 0.5)); }

void WinMemChecker::CheckBox1_Action() {
    // Corrects the field before the period is read from it, so a checked box never starts the
    // timer below one second.
    if (checkBox1_->isChecked() && MemFieldNumber(editField1_->text()) < 1)
        editField1_->setText(QStringLiteral("1"));
    timer1_->setInterval(MemPeriodMs(MemFieldNumber(editField1_->text())));
    if (checkBox1_->isChecked())
        timer1_->start();
    else
        timer1_->stop();
}

void WinMemChecker::EditField1_TextChange() {
    // While the timer is idle any text may stand; CheckBox1_Action reads it when the box is
    // checked.
    if (!timer1_->isActive()) return;
    if (MemFieldNumber(editField1_->text()) < 1) {
        // Runs this handler again, which sets the period.
        editField1_->setText(QStringLiteral("1"));
        return;
    }
    // Changing the interval of a running QTimer restarts its wait, so each edit postpones the next
    // sample by a full period.
    timer1_->setInterval(MemPeriodMs(MemFieldNumber(editField1_->text())));
}

void WinMemChecker::HeadingClicked(int column) {
    if (column == sortColumn_)
        sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else
        sortOrder_ = Qt::AscendingOrder;
    // Kept with the direction so that Update can restore the order after refilling the list.
    sortColumn_ = column;
    listBox1_->header()->setSortIndicatorShown(true);
    listBox1_->header()->setSortIndicator(column, sortOrder_);
    listBox1_->sortItems(column, sortOrder_);
}

} // namespace kavio
