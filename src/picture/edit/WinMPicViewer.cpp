/*
 * Fills a table with picture references and paints the selected one's picture beside it.
 * UpdateView is the path all rows take: it calls the functions in tables_, empties the table and
 * rebuilds it through AddRow, which keeps rowRefs_ in step with the rows. GetFocusRef turns the
 * selected row back into its reference, both for the canvas while it paints and for UpdateView,
 * which uses it to restore the selection. The constructor, the timer and the button all refresh
 * through UpdateView.
 */
#include "picture/edit/WinMPicViewer.h"

#include "runtime/ImplicitInstance.h"

#include "core/util/NumberFormat.h"
#include "runtime/PlainText.h"

#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <algorithm>
#include <cmath>

namespace kavio {

namespace {

constexpr int kWidth = 704;
constexpr int kHeight = 400;
// The preview's place; it keeps these margins to the right and bottom edges.
constexpr int kCanvasLeft = 474;
constexpr int kCanvasTop = 139;
constexpr int kCanvasRightMargin = 20;
constexpr int kCanvasBottomMargin = 20;
constexpr int kListWidth = 442;
// The shares add up to 100. Integer division rounds each width down: of 442 pixels, 15 percent
// gives 66, 20 gives 88 and 10 gives 44, so the columns take 440.
constexpr int kColumnPercent[] = {15, 15, 20, 20, 10, 10, 10};
constexpr int kRefreshMs = 3000;

// Gives the time of day without the date; an invalid date leaves the cell empty.
QString TimeText(const QDateTime& when) {
    return when.isValid() ? QLocale().toString(when.time(), QLocale::ShortFormat) : QString();
}

WinMPicViewer::Tables ManagedPictures() {
    return {[] { MPicMng::Update(); }, [] { return MPicMng::GetPictures(); }, [] { return MPicMng::GetReleased(); }};
}

} // namespace

// The preview of the selected row's picture, shrunk to fit and centred.
class WinMPicViewer::PreviewCanvas : public QWidget {
public:
    explicit PreviewCanvas(WinMPicViewer* owner) : QWidget(owner), owner_(owner) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        const MPictureRefPtr ref = owner_->GetFocusRef();
        if (!ref) return;
        const Picture picture = ref->Value(); // held only while painting
        // The reference may yield no picture, and the sizes are divisors below.
        if (!picture || picture->Width() <= 0 || picture->Height() <= 0) return;
        // The smaller ratio makes both sides fit, and 1 prevents enlarging. A picture of 420 × 210
        // in a canvas of 210 × 241 gets 0.5: it is drawn 210 × 105 at left 0, top 68.
        const float scale = std::min({float(width()) / float(picture->Width()),
                                      float(height()) / float(picture->Height()), 1.0f});
        const int drawnW = int(float(picture->Width()) * scale);
        const int drawnH = int(float(picture->Height()) * scale);
        const int left = int(double(width() - drawnW) * 0.5);
        const int top = int(double(height() - drawnH) * 0.5);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(left, top, drawnW, drawnH), picture->Image());
    }

private:
    WinMPicViewer* owner_;
};

WinMPicViewer* WinMPicViewer::Shared() {
    // The constructor is private, so the new window is made by a lambda written inside the class's
    // own method.
    return ImplicitInstance<WinMPicViewer>::Get([] { return new WinMPicViewer(); });
}

WinMPicViewer* WinMPicViewer::Instance() { return ImplicitInstance<WinMPicViewer>::Open(); }

WinMPicViewer::WinMPicViewer()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      tables_(ManagedPictures()) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Picture memory status"));
    resize(kWidth, kHeight);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    lbRefs_ = new QTableWidget(0, 7, this);
    lbRefs_->setGeometry(20, 14, kListWidth, 366);
    lbRefs_->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("status"), QStringLiteral("init"),
                                        QStringLiteral("release"), QStringLiteral("W"), QStringLiteral("H"),
                                        QStringLiteral("depth")});
    for (int c = 0; c < 7; ++c) lbRefs_->setColumnWidth(c, kListWidth * kColumnPercent[c] / 100);
    lbRefs_->verticalHeader()->hide();
    lbRefs_->setSelectionMode(QAbstractItemView::SingleSelection);
    lbRefs_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lbRefs_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto label = [this](const QString& text, int x, int y, bool right) {
        auto* l = PlainText::NewLabel(text, this);
        l->setGeometry(x, y, 100, 20);
        if (right) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    label(QStringLiteral("Count :"), 474, 14, false);
    laCount_ = label(QStringLiteral("0"), 584, 14, true);
    label(QStringLiteral("Momory :"), 474, 46, false);
    laMem_ = label(QStringLiteral("0"), 584, 46, true);

    cbShowReleased_ = new QCheckBox(QStringLiteral("ShowReleased"), this);
    cbShowReleased_->setGeometry(474, 75, 118, 20);
    cbAutoUpdate_ = new QCheckBox(QStringLiteral("AutoUpdate"), this);
    cbAutoUpdate_->setGeometry(474, 107, 108, 20);
    cbAutoUpdate_->setChecked(true);
    pushButton1_ = new QPushButton(QStringLiteral("UpdateNow"), this);
    pushButton1_->setGeometry(584, 107, 100, 20);

    caView_ = new PreviewCanvas(this);
    tUpdate_ = new QTimer(this);
    tUpdate_->setInterval(kRefreshMs);

    connect(tUpdate_, &QTimer::timeout, this, &WinMPicViewer::UpdateView);
    connect(pushButton1_, &QPushButton::clicked, this, &WinMPicViewer::UpdateView);
    // Switching on starts a full interval; the list is not refreshed at once.
    connect(cbAutoUpdate_, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            tUpdate_->start();
        } else {
            tUpdate_->stop();
        }
    });
    connect(lbRefs_, &QTableWidget::itemSelectionChanged, caView_, qOverload<>(&QWidget::update));

    // Gives the preview its place before the window is shown. The handler ignores its event, so
    // null will do.
    resizeEvent(nullptr);
    // The box was checked before its handler was connected, so the timer must be started here.
    tUpdate_->start();
    UpdateView();
}

WinMPicViewer::~WinMPicViewer() = default;

// Shows at the next UpdateView; the constructor has already filled the list from MPicMng.
void WinMPicViewer::SetTables(Tables tables) { tables_ = std::move(tables); }

void WinMPicViewer::resizeEvent(QResizeEvent*) {
    // The window may shrink to 64 × 64, less than the canvas's offsets, so negative sizes are cut
    // to 0.
    caView_->setGeometry(kCanvasLeft, kCanvasTop, std::max(0, width() - kCanvasLeft - kCanvasRightMargin),
                         std::max(0, height() - kCanvasTop - kCanvasBottomMargin));
}

void WinMPicViewer::AddRow(const MPictureRefPtr& ref) {
    const int row = lbRefs_->rowCount();
    lbRefs_->insertRow(row);
    // Null is stored too: a row's number is also its index here, and leaving one out would shift
    // every later row's reference.
    rowRefs_.push_back(ref);
    auto cell = [&](int column, const QString& text) { lbRefs_->setItem(row, column, new QTableWidgetItem(text)); };
    if (!ref) {
        cell(0, QStringLiteral("Nil"));
        for (int c = 1; c < 7; ++c) cell(c, QString());
        return;
    }
    cell(0, QString::number(ref->GetId()));
    cell(1, ref->IsAlive() ? QStringLiteral("Alive") : QStringLiteral("Released"));
    cell(2, TimeText(ref->ConstructDate));
    cell(3, TimeText(ref->DestructDate()));
    cell(4, QString::number(ref->Width));
    cell(5, QString::number(ref->Height));
    cell(6, QString::number(ref->Depth));
}

MPictureRefPtr WinMPicViewer::GetFocusRef() const {
    const QList<QTableWidgetItem*> selected = lbRefs_->selectedItems();
    if (selected.isEmpty()) return nullptr;
    const int row = selected.first()->row();
    // The bounds check gives null for a row that has no entry in rowRefs_.
    return row >= 0 && size_t(row) < rowRefs_.size() ? rowRefs_[size_t(row)] : nullptr;
}

void WinMPicViewer::SelectRow(int row) { lbRefs_->selectRow(row); }

void WinMPicViewer::UpdateView() {
    if (tables_.update) tables_.update();
    const std::vector<MPictureRefPtr> live = tables_.live ? tables_.live() : std::vector<MPictureRefPtr>();
    const std::vector<MPictureRefPtr> released =
        tables_.released ? tables_.released() : std::vector<MPictureRefPtr>();
    // Must be read before the list is emptied, since it needs both the selection and rowRefs_.
    const MPictureRefPtr focused = GetFocusRef();

    lbRefs_->clearSelection();
    lbRefs_->setRowCount(0);
    rowRefs_.clear();

    double total = 0;
    for (const MPictureRefPtr& ref : live) {
        AddRow(ref);
        // Leaves before the comparison below: with nothing selected, focused is null as well and
        // would match a "Nil" row.
        if (!ref) continue;
        if (ref == focused) SelectRow(lbRefs_->rowCount() - 1);
        // Depth counts bits, so 0.125 turns the product into bytes. Part bytes are dropped at each
        // step: 3 × 3 at depth 1 is 1.125 and adds 1.
        total = std::trunc(total + double(ref->Width * ref->Height * ref->Depth) * 0.125);
    }
    // Released rows come after the live ones and enter neither the count nor the total.
    if (cbShowReleased_->isChecked()) {
        for (const MPictureRefPtr& ref : released) {
            AddRow(ref);
            if (ref && ref == focused) SelectRow(lbRefs_->rowCount() - 1);
        }
    }
    laCount_->setText(QString::number(live.size()));
    laMem_->setText(FormatNumber(total / 1024.0, QStringLiteral("###,###.0KB")));
    caView_->update();
}

} // namespace kavio
