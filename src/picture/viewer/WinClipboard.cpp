// The clipboard viewer's window: its controls, the refresh from the
// clipboard, the drawing of the picture page and the control events.
#include "picture/viewer/WinClipboard.h"

#include "folderview/tabs/DragableCanvas.h"
#include "messages/MC.h"
#include "runtime/PlainText.h"
#include "runtime/menus/MenuBar.h"
#include "runtime/menus/MenuWindow.h"
#include "runtime/menus/Menus.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kavio {

namespace {

constexpr int kClipPagePicture = 0;
constexpr int kClipPageText = 1;
constexpr int kClipPageNothing = 2;
// The text page leaves this much free under the text.
constexpr int kClipTextBottomFree = 20;
constexpr QRgb kClipFrameGrey = 0x808080;

// The picture page's canvas: paints through the window.
class ClipImgCanvas final : public DragableCanvas {
public:
    ClipImgCanvas(WinClipboard* owner, QWidget* parent) : DragableCanvas(parent), owner_(owner) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        owner_->Redraw(&g);
    }

private:
    WinClipboard* owner_;
};

// A number as the pattern "###" shows it: rounded, no leading zeros (so 0
// shows as nothing).
QString ClipPercentText(double value) {
    const long long rounded = std::llround(value);
    return rounded == 0 ? QString() : QString::number(rounded);
}

// Characters as the user counts them (a pair of UTF-16 halves is one).
int64_t ClipCharCount(const QString& text) { return int64_t(text.toUcs4().size()); }

// The title of the text page: the name and the text's length.
QString ClipTextTitle(const QString& text) {
    return MC::Clipboard() + QLatin1Char('(') + MC::FillMsg(MC::NChar(), QString::number(ClipCharCount(text))) +
           QLatin1Char(')');
}

QFont ClipSystemFont12() {
    QFont font = QApplication::font();
    font.setPointSize(12);
    return font;
}

} // namespace

QPointer<WinClipboard>& WinClipboard::Instance() {
    static QPointer<WinClipboard> instance;
    return instance;
}

WinClipboard* WinClipboard::Shared() {
    QPointer<WinClipboard>& instance = Instance();
    if (!instance) instance = new WinClipboard();
    return instance.data();
}

WinClipboard* WinClipboard::Current() { return Instance().data(); }

WinClipboard::WinClipboard() : QWidget(nullptr, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("WinClipboard"));
    setWindowTitle(MC::Clipboard());
    CreateControls();
    // The clipboard's changes mark the next tick for a read.
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        connect(clipboard, &QClipboard::dataChanged, this, [this] { clipChanged_ = true; });
    }
    timer1_.setInterval(kTimerPeriodMs);
    connect(&timer1_, &QTimer::timeout, this, [this] { Timer1_Action(); });
    resizeSettle_.setSingleShot(true);
    resizeSettle_.setInterval(kResizeSettleMs);
    connect(&resizeSettle_, &QTimer::timeout, this, [this] { FinishResize(); });
    AddMenuHandlers();
    show();
    // Showing delivers the first resize; the window opens settled.
    resizeSettle_.stop();
    // Event_Open
    UpdateContents();
    timer1_.start();
}

WinClipboard::~WinClipboard() = default;

void WinClipboard::CreateControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    int menuHeight = 0;
    if (MenuBar* bar = Menus::CurrentBar()) menuHeight = bar->ShowIn(this)->sizeHint().height();

    ppContType_ = new QStackedWidget(this);
    ppContType_->setObjectName(QStringLiteral("PPContType"));
    layout->addWidget(ppContType_);

    // Page 0: the picture on a canvas that drags the window.
    auto* picturePage = new QWidget(ppContType_);
    auto* pictureLayout = new QVBoxLayout(picturePage);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    canImg_ = new ClipImgCanvas(this, picturePage);
    canImg_->setObjectName(QStringLiteral("CanImg"));
    canImg_->setFocusPolicy(Qt::NoFocus);
    pictureLayout->addWidget(canImg_);
    // CanImg_Open
    canImg_->ShouldMoveWindow = true;
    canImg_->setCursor(Qt::OpenHandCursor);
    canImg_->SetMouseDownHandler([this](int x, int y) { return CanImg_MouseDown(x, y); });
    connect(canImg_, &DragableCanvas::MouseUp, this, [this](int x, int y) { CanImg_MouseUp(x, y); });

    // Page 1: the text, the bottom strip left free.
    auto* textPage = new QWidget(ppContType_);
    auto* textLayout = new QVBoxLayout(textPage);
    textLayout->setContentsMargins(0, 0, 0, kClipTextBottomFree);
    efTextView_ = new QPlainTextEdit(textPage);
    efTextView_->setObjectName(QStringLiteral("EFTextView"));
    efTextView_->setFrameShape(QFrame::NoFrame);
    efTextView_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    efTextView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    efTextView_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    efTextView_->setTabChangesFocus(true);
    efTextView_->setFont(ClipSystemFont12());
    QPalette textPalette = efTextView_->palette();
    textPalette.setColor(QPalette::Text, Qt::black);
    textPalette.setColor(QPalette::Base, Qt::white);
    efTextView_->setPalette(textPalette);
    textLayout->addWidget(efTextView_);
    efTextView_->installEventFilter(this);
    connect(efTextView_, &QPlainTextEdit::textChanged, this, [this] { EFTextView_TextChange(); });

    // Page 2: the message, 152 down, 16 in from both sides.
    auto* nothingPage = new QWidget(ppContType_);
    auto* nothingLayout = new QVBoxLayout(nothingPage);
    nothingLayout->setContentsMargins(16, 152, 16, 0);
    staticText1_ = PlainText::NewLabel(MC::Msg_ClipbordHasNoImgOrText(), nothingPage);
    staticText1_->setObjectName(QStringLiteral("StaticText1"));
    staticText1_->setAlignment(Qt::AlignCenter);
    staticText1_->setFixedHeight(20);
    staticText1_->setFont(ClipSystemFont12());
    nothingLayout->addWidget(staticText1_);
    nothingLayout->addStretch(1);

    ppContType_->addWidget(picturePage);
    ppContType_->addWidget(textPage);
    ppContType_->addWidget(nothingPage);
    ppContType_->setCurrentIndex(kClipPagePicture);

    setMinimumSize(64, 64 + menuHeight);
    setMaximumSize(32000, 32000);
    resize(kContentWidth, kContentHeight + menuHeight);
}

int64_t WinClipboard::ContentType() const { return ppContType_->currentIndex(); }

void WinClipboard::ShowPage(int page) {
    if (ppContType_->currentIndex() != page) ppContType_->setCurrentIndex(page);
}

// ---------------------------------------------------------------- refresh

void WinClipboard::UpdateContents() {
    clipChanged_ = false;
    clipImg_.reset();
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (data && data->hasImage()) {
        const QImage image = clipboard->image();
        if (!image.isNull()) clipImg_ = PictureObject::FromImage(image);
    }
    if (clipImg_) {
        lastText_ = QString();
        ShowPage(kClipPagePicture);
        Redraw(nullptr);
    } else if (data && data->hasText()) {
        ShowClipboardText(clipboard->text());
    } else {
        lastText_ = QString();
        ShowPage(kClipPageNothing);
        setWindowTitle(MC::Clipboard());
    }
}

void WinClipboard::ShowClipboardText(const QString& text) {
    // An empty text is a text too: the view stays, to be typed into.
    lastText_ = text.isNull() ? QStringLiteral("") : text;
    // Exact comparison: a text that differs only in letter case replaces
    // the view's, so an edit cannot write the old case back.
    if (efTextView_->toPlainText() != text) {
        settingText_ = true;
        efTextView_->setPlainText(text);
        settingText_ = false;
    }
    ShowPage(kClipPageText);
    setWindowTitle(ClipTextTitle(efTextView_->toPlainText()));
}

void WinClipboard::Timer1_Action() {
    if (clipChanged_) {
        UpdateContents();
        return;
    }
    // Nothing new on the clipboard: what is shown stays; only the count
    // follows the view's text.
    if (ContentType() == kClipPageText) {
        const QString title = ClipTextTitle(efTextView_->toPlainText());
        if (windowTitle() != title) setWindowTitle(title);
    }
}

// ---------------------------------------------------------------- drawing

void WinClipboard::Redraw(QPainter* g) {
    if (!g) {
        canImg_->update();
        return;
    }
    const int cw = canImg_->width();
    const int ch = canImg_->height();
    // The canvas has no colour of its own: cleared to the window's.
    const QBrush background = palette().window();
    g->fillRect(0, 0, cw, ch, background);
    const Picture picture = clipImg_;
    if (!picture || picture->Width() < 1 || picture->Height() < 1) {
        setWindowTitle(MC::Clipboard());
        return;
    }
    const int pw = picture->Width();
    const int ph = picture->Height();
    // Shrunk to fit, never enlarged; the scale kept in single precision.
    float s = float(std::min(double(cw) / double(pw), double(ch) / double(ph)));
    s = float(std::min(double(s), 1.0));
    const int dw = int(double(pw) * double(s) + 0.5);
    const int dh = int(double(ph) * double(s) + 0.5);
    // Centred; an odd spare pixel goes right or down.
    const int x = int(double(cw - dw) * 0.5);
    const int y = int(double(ch - dh) * 0.5);
    g->setRenderHint(QPainter::SmoothPixmapTransform, true);
    g->drawImage(QRect(x, y, dw, dh), picture->Image(), QRect(0, 0, pw, ph));
    // The outline inside the drawn rectangle.
    g->setRenderHint(QPainter::Antialiasing, false);
    g->setPen(QPen(QColor::fromRgb(kClipFrameGrey), 0));
    g->setBrush(Qt::NoBrush);
    if (dw > 0 && dh > 0) g->drawRect(x, y, dw - 1, dh - 1);
    const QString title = MC::Clipboard() + QLatin1Char('(') + QString::number(pw) + QStringLiteral("px*") +
                          QString::number(ph) + QStringLiteral("px) @ ") + ClipPercentText(double(s) * 100.0) +
                          QLatin1Char('%');
    if (windowTitle() != title) setWindowTitle(title);
}

// ---------------------------------------------------------------- events

bool WinClipboard::EFTextView_KeyDown() {
    // A key writes nothing by itself: only the change it makes does.
    timer1_.start();
    return false;
}

bool WinClipboard::ClipboardStillHoldsLastText() const {
    if (lastText_.isNull()) return false;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || data->hasImage() || !data->hasText()) return false;
    return clipboard->text() == lastText_;
}

void WinClipboard::EFTextView_TextChange() {
    if (settingText_) return;
    timer1_.start();
    const QString text = efTextView_->toPlainText();
    if (text == lastText_) return;
    // Another program's newer content is left alone; the next refresh
    // shows it.
    if (!ClipboardStillHoldsLastText()) return;
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(text);
        lastText_ = text;
    }
}

bool WinClipboard::CanImg_MouseDown(int, int) {
    canImg_->setCursor(Qt::ClosedHandCursor);
    timer1_.stop();
    return true;
}

void WinClipboard::CanImg_MouseUp(int, int) {
    canImg_->setCursor(Qt::OpenHandCursor);
    timer1_.start();
}

bool WinClipboard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == efTextView_ && event->type() == QEvent::KeyPress) {
        if (EFTextView_KeyDown()) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void WinClipboard::Event_Resizing() { timer1_.stop(); }

void WinClipboard::Event_Resized() {
    UpdateContents();
    timer1_.start();
}

void WinClipboard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Every step of a resize: no refresh until it settles.
    Event_Resizing();
    resizeSettle_.start();
}

void WinClipboard::FinishResize() {
    resizeSettle_.stop();
    Event_Resized();
}

void WinClipboard::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (!event->isAccepted()) return;
    timer1_.stop();
    resizeSettle_.stop();
    // The next request makes a fresh window.
    if (Instance() == this) Instance() = nullptr;
}

} // namespace kavio
