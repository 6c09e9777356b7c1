/*
 * Lays out the update window by hand and fills it from a finished version check. The constructor
 * only builds the widgets, with placeholder version texts; InitWithChecker has to follow, since it
 * fills them, takes over the checker and shows the window. A press on the address is passed on to
 * the button, so both ways end in PBOpenUrl_Action. Closing stores the ignored version first and
 * then lets go of the checker.
 */
#include "reports/WinVerCheckResp.h"

#include "core/geometry/ScreenSource.h"
#include "folderview/tabs/ZbExWinMng.h"
#include "messages/MC.h"
#include "reports/AppVerChecker.h"
#include "reports/ReportIcon.h"
#include "reports/VerCheckMng.h"
#include "reports/WinVerCheckChecking.h"

#include <QtCore/QUrl>
#include <QtGui/QCloseEvent>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

namespace kavio {

namespace {

constexpr int kVerRespWidth = 481;
constexpr int kVerRespHeight = 404;
// Distance of the automatic check's window from the main screen's edges.
constexpr int kVerRespScreenMargin = 20;

QLabel* VerRespLabel(QWidget* parent, const QString& text, int x, int y, int w, int h) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, w, h);
    // Plain text keeps markup in a version or address taken from the reply from being interpreted;
    // it shows as written.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Strict parsing refuses a malformed address instead of mending it. QUrl gives the scheme in lower
// case, so one written in capitals passes too, while a file address or one without a host does
// not.
bool VerRespOpensInBrowser(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

} // namespace

WinVerCheckResp::WinVerCheckResp()
    : QWidget(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(MC::VerCheck_FoundTitle());
    resize(kVerRespWidth, kVerRespHeight);
    setMinimumSize(400, 339);

    canvas_ = VerRespLabel(this, QString(), 20, 14, 64, 64);
    canvas_->setFocusPolicy(Qt::NoFocus);
    canvas_->setPixmap(QPixmap::fromImage(ReportIconPicture()));
    title_ = VerRespLabel(this, MC::Msg_VerCheck_Found(), 103, 14, 363, 20);
    QFont bold = title_->font();
    bold.setPixelSize(13);
    bold.setBold(true);
    title_->setFont(bold);
    crVerCaption_ = VerRespLabel(this, MC::VerCheck_CurrentVersion_c(), 103, 43, 127, 20);
    crVer_ = VerRespLabel(this, QStringLiteral("x.x.x"), 227, 43, 127, 20);
    newVerCaption_ = VerRespLabel(this, MC::VerCheck_LatestVersion_c(), 103, 63, 127, 20);
    newVer_ = VerRespLabel(this, QStringLiteral("y.y.y"), 227, 63, 127, 20);
    msg_ = new QPlainTextEdit(this);
    QFont small = msg_->font();
    small.setPixelSize(11);
    msg_->setFont(small);
    msg_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    urlCaption_ = VerRespLabel(this, MC::VerCheck_DownloadUrl_c(), 20, 293, 127, 20);
    url_ = VerRespLabel(this, QString(), 149, 293, 312, 20);
    QFont underlined = url_->font();
    underlined.setUnderline(true);
    url_->setFont(underlined);
    url_->setStyleSheet(QStringLiteral("color: #1947BD"));
    url_->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the window watches the label's events itself.
    url_->installEventFilter(this);
    separator_ = new QFrame(this);
    separator_->setFrameShape(QFrame::HLine);
    separator_->setFrameShadow(QFrame::Sunken);
    ignore_ = new QCheckBox(MC::VerCheck_IgnoreThisVersion(), this);
    close_ = new QPushButton(MC::Close(), this);
    close_->setShortcut(QKeySequence(Qt::Key_Escape));
    openUrl_ = new QPushButton(MC::VerCheck_OpenDownloadUrl(), this);
    openUrl_->setDefault(true);
    openUrl_->setAutoDefault(true);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    connect(openUrl_, &QPushButton::clicked, this, &WinVerCheckResp::PBOpenUrl_Action);
    // The message area, the separator, the box and the buttons get their first geometry here: the
    // window is still hidden, so the resize above has not led to a resizeEvent.
    Layout();
}

void WinVerCheckResp::Layout() {
    const int w = width();
    const int h = height();
    // Offsets from the bottom and right edges as designed at 481 x 404.
    const int dy = h - kVerRespHeight;
    // Both offsets turn negative below the designed size. At 600 x 500 they are 119 and 96, which
    // makes the message area 560 x 275; at the minimum of 400 x 339 they are -81 and -65, which
    // makes it 360 x 114.
    const int dx = w - kVerRespWidth;
    msg_->setGeometry(20, 103, 441 + dx, 179 + dy);
    urlCaption_->move(20, 293 + dy);
    url_->setGeometry(149, 293 + dy, 312 + dx, 20);
    separator_->setGeometry(-1, 319 + dy, 483 + dx, 5);
    ignore_->setGeometry(20, 333 + dy, 314, 20);
    close_->setGeometry(194 + dx, 364 + dy, 80, 20);
    openUrl_->setGeometry(286 + dx, 364 + dy, 175, 20);
}

void WinVerCheckResp::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

void WinVerCheckResp::InitWithChecker(AppVerChecker* checker, bool interactive) {
    const VerCheckMng::AppVersion running = VerCheckMng::RunningVersion();
    crVer_->setText(QStringLiteral("%1.%2.%3").arg(running.major).arg(running.minor).arg(running.bugFix));
    // The form asked for with true is the one shown; closeEvent stores the one asked for with
    // false.
    newVer_->setText(checker->GetLastVer(true));
    msg_->setPlainText(checker->GetUpdateMessage());
    url_->setText(checker->GetUpdateUrl());
    openUrl_->setEnabled(VerRespOpensInBrowser(checker->GetUpdateUrl()));
    // Held in a QPointer, which turns null if the checker is deleted before the window; the
    // handlers test it for that.
    checker_ = checker;
    // The window keeps the checker until it closes.
    checker->setParent(this);
    msg_->setFocus();
    if (interactive) {
        CentreOnFrontScreen(this);
        show();
        return;
    }
    const auto frame = Screens::Main().frame;
    // With the designed size on a 1920 x 1080 screen at the origin, the window goes to (1419,
    // 656).
    move(int(frame.x + frame.w - width() - kVerRespScreenMargin),
         int(frame.y + frame.h - height() - kVerRespScreenMargin));
    ZbExWinMng::AppearWindow(this);
}

// Public, so it can be called without the button; it therefore tests the address again and does
// not rely on the button being disabled.
void WinVerCheckResp::PBOpenUrl_Action() {
    if (!checker_) return;
    const QString address = checker_->GetUpdateUrl();
    // The address came from the network: only a web page opens.
    if (!VerRespOpensInBrowser(address)) return;
    QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

bool WinVerCheckResp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == url_ && event->type() == QEvent::MouseButtonPress) {
        // click() does nothing on a disabled button, so an address that may not open stays inert
        // here too. Returning false lets the label still receive the press.
        openUrl_->click();
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

void WinVerCheckResp::closeEvent(QCloseEvent* event) {
    // Has to run before the pointer is cleared, as the version comes from the checker. Without a
    // checker nothing is stored, even with the box ticked.
    if (checker_ && ignore_->isChecked()) VerCheckMng::SetIgnoreVer(checker_->GetLastVer(false));
    // Clears only the pointer, after which PBOpenUrl_Action does nothing; the checker itself is
    // deleted with the window, its parent.
    checker_ = nullptr;
    event->accept();
}

} // namespace kavio
