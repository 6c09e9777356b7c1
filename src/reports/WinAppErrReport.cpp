#include "reports/WinAppErrReport.h"

#include "core/errors/ModMessage.h"
#include "core/geometry/TextRoom.h"
#include "messages/MC.h"
#include "reports/AppReportSocket.h"
#include "reports/KavioSystemReport.h"
#include "reports/ReportIcon.h"

#include <QtCore/QPointer>
#include <QtGui/QCloseEvent>
#include <QtGui/QPixmap>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <algorithm>

namespace kavio {

namespace {

constexpr int kErrWidth = 532;
constexpr int kErrMinHeight = 362;
constexpr int kErrDetailExtra = 100;

} // namespace

WinAppErrReport::WinAppErrReport(QWidget* parent) : QDialog(parent) {
    setWindowTitle(MC::ErrorReport());
    setModal(true);
    // Minimise only: no close or zoom button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    setFixedSize(kErrWidth, kErrMinHeight);

    canvas2_ = new QLabel(this);
    canvas2_->setGeometry(31, 17, 64, 64);
    canvas2_->setPixmap(QPixmap::fromImage(ReportIconPicture()));
    ReportLabel(this, MC::Msg_ErrorReport_Occur(), QRect(103, 17, 413, 19), 13, true);
    ReportLabel(this, MC::Msg_ErrorReport_OccurDet(), QRect(103, 44, 398, 37), 11);

    cbSendReport_ = new QCheckBox(MC::Send_ErrorReport(), this);
    cbSendReport_->setGeometry(31, 100, 227, 20);
    ReportLabel(this, MC::Msg_ErrorReport_WriteComment_c(), QRect(49, 132, 420, 20), 11);
    efComment_ = new QPlainTextEdit(this);
    efComment_->setGeometry(49, 153, 452, 60);
    efComment_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A click in the comment means the user wants to write one.
    efComment_->viewport()->installEventFilter(this);
    // A longer caption than the layout's (English) takes the room up to the
    // window's margin.
    TextRoom::WidenRight(ReportLabel(this, MC::Msg_ErrorReport_Replyto_c(), QRect(49, 224, 452, 16), 11),
                         kErrWidth - 12);
    tfReply_ = new QLineEdit(this);
    tfReply_->setGeometry(49, 244, 452, 22);

    dtDetail_ = new QToolButton(this);
    dtDetail_->setGeometry(31, 283, 18, 18);
    dtDetail_->setCheckable(true);
    dtDetail_->setArrowType(Qt::RightArrow);
    dtDetail_->setAutoRaise(true);
    staticText3_ = ReportLabel(this, MC::ErrDetail_c(), QRect(49, 283, 100, 20), 13);
    staticText3_->installEventFilter(this);

    efReport_ = new QPlainTextEdit(this);
    efReport_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    efReport_->hide();

    pushButton2_ = new QPushButton(MC::Quit(), this);
    pushButton1_ = new QPushButton(MC::mContinue(), this);
    pushButton1_->setDefault(true);
    pushButton1_->setAutoDefault(true);
    pushButton2_->setAutoDefault(false);
    stSending_ = ReportLabel(this, MC::Sending_r(), QRect(31, 322, 281, 20), 11);
    stSending_->hide();
    PlaceAnchored();

    connect(cbSendReport_, &QCheckBox::toggled, this, [this] { CBSendReport_Action(); });
    connect(dtDetail_, &QToolButton::toggled, this, [this](bool open) { SetDetailVisible(open); });
    connect(pushButton1_, &QPushButton::clicked, this, [this] { CloseWithSelected(false); });
    connect(pushButton2_, &QPushButton::clicked, this, [this] { CloseWithSelected(true); });

    // Without a report server the offer starts unticked: it could not be kept.
    cbSendReport_->setChecked(KavioSystemReport::ShouldSendErrAsDefault() && KavioSystemReport::CanSend());
    CBSendReport_Action();
}

void WinAppErrReport::SetReport(const QString& text) {
    efReport_->setPlainText(text);
}

void WinAppErrReport::SetDetailVisible(bool visible) {
    // Not resizable by the user: the two heights are the only ones.
    setFixedSize(kErrWidth, kErrMinHeight + (visible ? kErrDetailExtra : 0));
    if (dtDetail_->isChecked() != visible) dtDetail_->setChecked(visible); // calls back with the same value
    dtDetail_->setArrowType(visible ? Qt::DownArrow : Qt::RightArrow);
    efReport_->setVisible(visible);
    isDetailVisivle_ = visible;
    PlaceAnchored();
}

void WinAppErrReport::CloseWithSelected(bool quit) {
    if (sending_) return;
    if (!cbSendReport_->isChecked()) {
        Finish(quit);
        return;
    }
    // The report's lines end in CR, as it was made; the text area hands
    // them back as line feeds.
    QString report = efReport_->toPlainText();
    report.replace(QLatin1Char('\n'), QChar(13));
    const QPointer<WinAppErrReport> self(this);
    const bool started = KavioSystemReport::SendErrReport(
        KavioSystemReport::ErrorReportMessage(efComment_->toPlainText(), tfReply_->text(), report),
        [self, quit](bool sent) {
            if (!self || !self->sending_) return;
            if (!sent) {
                // The window stays with what the user wrote, under the box
                // that tells why: to try again, untick the box or copy it.
                self->SetSending(false);
                return;
            }
            // Quitting: the program ends without the box of thanks.
            if (quit)
                if (const auto socket = KavioSystemReport::Soc()) socket->SetQuiet(true);
            self->Finish(quit);
        });
    // The answer comes from the event loop, after this. Not sent at all (no
    // report server is set; the box said so): the window stays as it was.
    if (started) SetSending(true);
}

void WinAppErrReport::SetSending(bool sending) {
    sending_ = sending;
    ShowSending(stSending_, {cbSendReport_, efComment_, tfReply_, efReport_, pushButton1_, pushButton2_}, sending);
}

void WinAppErrReport::Finish(bool quit) {
    sending_ = false;
    shouldQuit_ = quit;
    closing_ = true;
    hide();
    done(quit ? 1 : 0);
}

void WinAppErrReport::CBSendReport_Action() {
    const bool on = cbSendReport_->isChecked();
    efComment_->setEnabled(on);
    tfReply_->setEnabled(on);
}

bool WinAppErrReport::HoldsUnsavedWork() const {
    if (!isVisible() || closing_ || !cbSendReport_->isChecked()) return false;
    return !efComment_->toPlainText().trimmed().isEmpty() || !tfReply_->text().trimmed().isEmpty();
}

bool WinAppErrReport::AskBeforeQuit() {
    return !HoldsUnsavedWork() || ModMessage::Msg_ShowMessage(MC::Msg_Report_QuitUnsent_q(), MC::Msg_Report_TypedLost(),
                                                              MC::Quit(), MC::Cancel(), 2);
}

void WinAppErrReport::closeEvent(QCloseEvent* e) {
    if (closing_) {
        QDialog::closeEvent(e);
        return;
    }
    e->ignore();
}

void WinAppErrReport::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    PlaceAnchored();
}

bool WinAppErrReport::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == staticText3_) SetDetailVisible(!isDetailVisivle_);
        // The comment area takes the click as usual, the box ticked first.
        if (watched == efComment_->viewport()) cbSendReport_->setChecked(true);
    }
    return QDialog::eventFilter(watched, event);
}

// The report area follows all four edges (no height at the least height);
// the buttons keep their distance to the right and bottom edges.
void WinAppErrReport::PlaceAnchored() {
    const int h = height();
    efReport_->setGeometry(31, 311, 470, std::max(0, h - kErrMinHeight - 9));
    pushButton2_->setGeometry(329, 322 + (h - kErrMinHeight), 80, 20);
    pushButton1_->setGeometry(421, 322 + (h - kErrMinHeight), 80, 20);
    if (stSending_) stSending_->move(31, 322 + (h - kErrMinHeight));
}

} // namespace kavio
