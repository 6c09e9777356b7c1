#include "reports/WinAboutKavio.h"

#include "core/geometry/ScreenSource.h"
#include "core/geometry/TextRoom.h"
#include "core/prefs/AppPref.h"
#include "core/util/AppVersion.h"
#include "folderview/tabs/DragableCanvas.h"
#include "messages/MC.h"
#include "model/bundle/BundlePictures.h"
#include "reports/KavioSystemReport.h"
#include "reports/ServerAddress.h"
#include "runtime/FloatingWindow.h"
#include "runtime/menus/MenuWindow.h"

#include <QtCore/QPointer>
#include <algorithm>
#include <QtCore/QSysInfo>
#include <QtGui/QCloseEvent>
#include <QtGui/QDesktopServices>
#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace kavio {

namespace {

constexpr int kAboutWidth = 524;
constexpr int kAboutHeight = 506;
const QColor kAboutInk(0x49, 0x2E, 0x12);
const QColor kAboutNoteInk(0x48, 0x2E, 0x11);
const QChar kAboutCR(13);

QPointer<WinAboutKavio>& TheAbout() {
    static QPointer<WinAboutKavio> about;
    return about;
}

// A web address from a setting; empty unless it is an http or https
// address (a setting must not open files or start programs).
QUrl AboutWebAddress(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return QUrl();
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) return QUrl();
    return url;
}

// The canvas under every control: the artwork, and the drag that moves the
// window.
class AboutCanvas : public DragableCanvas {
public:
    explicit AboutCanvas(QWidget* parent) : DragableCanvas(parent) {
        SetMouseDownHandler([](int, int) { return true; });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Picture artwork = kavio5about();
        if (!artwork) return;
        QPainter painter(this);
        painter.drawImage(0, 0, artwork->Image());
    }
};

// A label that opens its address on a release inside it after a press on
// it; without an address it is plain text.
class AboutLinkLabel : public QLabel {
public:
    AboutLinkLabel(QWidget* parent, const QUrl& url) : QLabel(parent), url_(url) {
        if (!url_.isEmpty()) setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Taken, so the release comes here too.
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        const QPointF p = event->position();
        if (url_.isEmpty() || event->button() != Qt::LeftButton) return;
        if (p.x() > 0 && p.x() < width() && p.y() > 0 && p.y() < height()) QDesktopServices::openUrl(url_);
    }

private:
    QUrl url_;
};

QLabel* AboutLabel(QLabel* label, const QString& text, int x, int y, int w, int h, int pixelSize, const QColor& ink) {
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setGeometry(x, y, w, h);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ink);
    label->setPalette(palette);
    return label;
}

// A multi-line label keeps its width and grows downwards when its text
// needs more lines than the layout gave it, so no line is cut off.
void AboutFitHeight(QLabel* label) {
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const int needed = label->heightForWidth(label->width());
    if (needed > label->height()) label->resize(label->width(), needed);
}

// The home page's address as the label shows it, ending in "/"; empty
// without a web address.
QString AboutHomeAddress() {
    const QUrl home = AboutWebAddress(AppPref::AppPref_GetPref(QStringLiteral("App:HelpWebAddress")));
    if (home.isEmpty()) return QString();
    QString address = home.toString();
    if (!address.endsWith(QLatin1Char('/'))) address += QLatin1Char('/');
    return address;
}

// The text broken into lines no wider than `width`: between words, or
// between characters in a text without blanks.
QString AboutWrapped(const QString& text, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(text) <= width) return text;
    const bool words = text.contains(QLatin1Char(' '));
    const QStringList pieces = words ? text.split(QLatin1Char(' ')) : text.split(QString(), Qt::SkipEmptyParts);
    const QString glue = words ? QStringLiteral(" ") : QString();
    QStringList lines;
    QString line;
    for (const QString& piece : pieces) {
        const QString longer = line.isEmpty() ? piece : line + glue + piece;
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            lines << line;
            line = piece;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty()) lines << line;
    return lines.join(QLatin1Char('\n'));
}

// The note under the report box names the host reports go to; with no
// server that may be used it says that nothing is sent, and where to set one.
QString AboutReportNote() {
    const QUrl server = ServerAddress::Usable(ServerAddress::Configured(ServerAddress::Service::Reports));
    if (server.isValid()) return MC::FillMsg(MC::SendErrReportNote(), server.host());
    return MC::FillMsg(MC::Msg_About_NoReportServer(), MC::OptionalSetting());
}

QString AboutShown(QString text) { return text.replace(kAboutCR, QLatin1Char('\n')); }

} // namespace

WinAboutKavio* WinAboutKavio::Shared() {
    if (!TheAbout()) TheAbout() = new WinAboutKavio;
    return TheAbout().data();
}

WinAboutKavio* WinAboutKavio::Live() { return TheAbout().data(); }

WinAboutKavio::WinAboutKavio() {
    // Unlike the other see-through windows, the about box takes the focus:
    // Return answers OK and File > Close reaches it.
    setWindowFlag(Qt::WindowDoesNotAcceptFocus, false);
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    // Above the program's windows while it is in front, but never over a
    // modal question: a message the start-up asks while the splash shows
    // holds the program, and the splash above it would hide it and take
    // no clicks.
    FloatingWindow::Keep(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(MC::AboutKavio());
    setFixedSize(kAboutWidth, kAboutHeight);
    if (!IsTranslucent()) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Qt::white);
        setPalette(palette);
    }
    CreateControls();
    AddMenuHandlers();
    const Screens::Screen screen = Screens::Main();
    move(int(screen.frame.x + (screen.frame.w - kAboutWidth) / 2),
         int(screen.frame.y + (screen.frame.h - kAboutHeight) / 2));
}

void WinAboutKavio::CreateControls() {
    canvas_ = new AboutCanvas(this);
    canvas_->setGeometry(0, 0, 523, 508);
    canvas_->DragMinX = 0;
    canvas_->DragMinY = 0;
    canvas_->DragMaxX = 32000;
    canvas_->DragMaxY = 32000;
    canvas_->IsLockX = false;
    canvas_->IsLockY = false;
    canvas_->ShouldMoveWindow = true;

    name_ = AboutLabel(new QLabel(canvas_), MC::AboutProductName(), 40, 131, 247, 61, 24, kAboutInk);
    QFont nameFont = name_->font();
    nameFont.setFamilies({QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans CJK")});
    name_->setFont(nameFont);

    verInfo_ = AboutLabel(new QLabel(canvas_), QString(), 40, 189, 203, 80, 11, kAboutInk);
    verInfo_->setWordWrap(true);
    verInfo_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    const QUrl social = SocialPageUrl();
    twitter_ = AboutLabel(new AboutLinkLabel(canvas_, social), social.toString(), 40, 288, 147, 18, 11, kAboutInk);
    const QUrl home = HomePageUrl();
    homePage_ = AboutLabel(new AboutLinkLabel(canvas_, home), AboutHomeAddress(), 40, 311, 147, 16, 11, kAboutInk);
    for (QLabel* link : {twitter_, homePage_}) {
        QFont font = link->font();
        font.setBold(true);
        font.setUnderline(true);
        link->setFont(font);
        // A long address keeps its line and widens its label.
        TextRoom::WidenRight(link);
    }

    sendErr_ = new QCheckBox(canvas_);
    sendErr_->setGeometry(291, 244, 199, 20);
    QFont bold = sendErr_->font();
    bold.setBold(true);
    sendErr_->setFont(bold);
    // A caption wider than the box goes on to further lines, the note below
    // moving down with it.
    const int indicator = sendErr_->sizeHint().width();
    sendErr_->setText(AboutWrapped(MC::SendErrReport(), QFontMetrics(bold), 199 - indicator - 4));
    sendErr_->resize(199, std::max(20, sendErr_->sizeHint().height()));

    note_ = AboutLabel(new QLabel(canvas_), AboutReportNote(), 291, std::max(281, sendErr_->geometry().bottom() + 8),
                       184, 74, 11, kAboutNoteInk);
    AboutFitHeight(note_);

    wait_ = AboutLabel(new QLabel(canvas_), MC::Starting_r(), 20, 351, 223, 20, 13, kAboutInk);
    QFont waitFont = wait_->font();
    waitFont.setBold(true);
    wait_->setFont(waitFont);
    wait_->setAlignment(Qt::AlignCenter);

    close_ = new QPushButton(MC::OK(), canvas_);
    close_->setGeometry(91, 393, 80, 26);
    close_->setDefault(true);
    close_->setAutoDefault(true);
    connect(close_, &QPushButton::clicked, this, [this] { PBClose_Action(); });

    // What the controls show from the start: the version text and the report
    // setting as it stands.
    verInfo_->setText(AboutShown(VersionText()));
    AboutFitHeight(verInfo_);
    sendErr_->setChecked(KavioSystemReport::ShouldSendErrAsDefault());
}

void WinAboutKavio::AddMenuHandlers() {
    MenuWindow::For(this)->Handlers.Add(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
}

void WinAboutKavio::closeEvent(QCloseEvent* event) {
    TransparentWindow::closeEvent(event);
    // The next access builds a fresh instance, even before this one is gone.
    if (event->isAccepted() && TheAbout() == this) TheAbout() = nullptr;
}

QString WinAboutKavio::VersionText() {
    const QString bits = QSysInfo::WordSize == 64 ? QStringLiteral("64bit") : QStringLiteral("32bit");
    // One line per part of the credit, without the blank after its comma.
    QStringList credit = AppVersion::LongVersion().split(QLatin1Char(','));
    for (QString& part : credit) part = part.trimmed();
    const QString longVersion = credit.join(kAboutCR);
    return QStringLiteral("kavio ver") + AppVersion::ShortVersion() + QStringLiteral(" for Linux(") + bits +
           QLatin1Char(')') + kAboutCR + longVersion + kAboutCR + QStringLiteral("Code and artwork: @kavio_dev");
}

QString WinAboutKavio::SplashText(int64_t lastVersion) {
    if (lastVersion == 0) return QStringLiteral("Welcome to Kavio !") + kAboutCR + AppVersion::PackageInfo();
    const int64_t h = lastVersion / 100;
    const int64_t t = (lastVersion % 100) / 10;
    const int64_t u = lastVersion % 10;
    return QStringLiteral("Thank you for updating!") + kAboutCR +
           QStringLiteral("%1.%2.%3 → %4.%5.%6")
               .arg(h)
               .arg(t)
               .arg(u)
               .arg(AppVersion::kMajor)
               .arg(AppVersion::kMinor)
               .arg(AppVersion::kBug);
}

QUrl WinAboutKavio::HomePageUrl() {
    QString address = AboutHomeAddress();
    if (address.isEmpty()) return QUrl();
    // The long version holds blanks and commas: encoded, so the address
    // stays one address.
    address += QStringLiteral("index.html?ref=kavio&ver=") +
               QString::fromLatin1(QUrl::toPercentEncoding(AppVersion::LongVersion()));
    return QUrl(address, QUrl::StrictMode);
}

QUrl WinAboutKavio::SocialPageUrl() {
    return AboutWebAddress(AppPref::AppPref_GetPref(QStringLiteral("App:SocialWebAddress")));
}

void WinAboutKavio::ShowWithVerInfo(int64_t lastVersion) {
    verInfo_->setText(AboutShown(SplashText(lastVersion)));
    AboutFitHeight(verInfo_);
    wait_->setVisible(true);
    close_->setVisible(false);
    sendErr_->setEnabled(false);
    show();
}

void WinAboutKavio::AppInited() {
    wait_->setVisible(false);
    close_->setVisible(true);
    sendErr_->setEnabled(true);
    sendErr_->setChecked(KavioSystemReport::ShouldSendErrAsDefault());
}

void WinAboutKavio::ShowAsNormalAbout() {
    wait_->setVisible(false);
    close_->setVisible(true);
    show();
    raise();
    activateWindow();
}

void WinAboutKavio::SaveSetting() {
    const bool ticked = sendErr_->isChecked();
    if (ticked == KavioSystemReport::ShouldSendErrAsDefault()) return;
    KavioSystemReport::SetShouldSendErrAsDefault(ticked);
    KavioSystemReport::SaveSystemRepoert(false);
    AppPref::SaveAppPref();
}

void WinAboutKavio::PBClose_Action() {
    SaveSetting();
    close();
}

bool WinAboutKavio::_FileClose_Action() {
    close();
    return false;
}

void WinAboutKavio::keyPressEvent(QKeyEvent* event) {
    // Return and Enter answer OK while it shows (a plain widget has no
    // default button of its own).
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && close_->isVisible()) {
        close_->click();
        return;
    }
    TransparentWindow::keyPressEvent(event);
}

} // namespace kavio
