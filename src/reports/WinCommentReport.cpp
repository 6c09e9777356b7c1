#include "reports/WinCommentReport.h"

#include "core/errors/ModMessage.h"
#include "core/geometry/TextRoom.h"
#include "messages/MC.h"
#include "reports/KavioSystemReport.h"
#include "reports/ReportIcon.h"

#include <QtCore/QPointer>
#include <QtGui/QCloseEvent>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

namespace kavio {

WinCommentReport::WinCommentReport(QWidget* parent) : QDialog(parent) {
    setWindowTitle(MC::SendCommentAndRequest());
    setModal(true);
    // No title-bar buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(532, 335);

    auto* canvas2 = new QLabel(this);
    canvas2->setGeometry(31, 17, 64, 64);
    canvas2->setPixmap(QPixmap::fromImage(ReportIconPicture()));
    ReportLabel(this, MC::Msg_CommentReport_Please(), QRect(103, 17, 413, 19), 13, true);
    // Texts longer than the layout's take the room below them and beside.
    TextRoom::Deepen(ReportLabel(this, MC::Msg_CommentReport_PleaseDet(), QRect(103, 44, 409, 37), 11));
    TextRoom::WidenRight(ReportLabel(this, MC::CommentReportRequest_c(), QRect(31, 93, 178, 20), 11), 501);
    efComment_ = new QPlainTextEdit(this);
    efComment_->setGeometry(31, 118, 470, 99);
    efComment_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ReportLabel(this, MC::Msg_CommentReport_SendingInfo(), QRect(31, 236, 462, 43), 11);

    pushButton2_ = new QPushButton(MC::Cancel(), this);
    pushButton2_->setGeometry(324, 295, 96, 20);
    pushButton2_->setAutoDefault(false);
    pushButton1_ = new QPushButton(MC::Send(), this);
    pushButton1_->setGeometry(432, 295, 80, 20);
    pushButton1_->setDefault(true);
    // Left of the buttons, while the comment is on its way.
    stSending_ = ReportLabel(this, MC::Sending_r(), QRect(31, 295, 281, 20), 11);
    stSending_->hide();
    connect(pushButton1_, &QPushButton::clicked, this, [this] { CloseWithSelected(true); });
    connect(pushButton2_, &QPushButton::clicked, this, [this] { CloseWithSelected(false); });
}

void WinCommentReport::CloseWithSelected(bool send) {
    if (!send) {
        Finish(false);
        return;
    }
    if (sending_) return;
    const QPointer<WinCommentReport> self(this);
    const bool started = KavioSystemReport::SendCommentReport(
        KavioSystemReport::CommentMessage(KavioSystemReport::GetAppInfo(), efComment_->toPlainText()),
        [self](bool sent) {
            if (!self || !self->sending_) return;
            // Taken: the window goes. Not taken: it stays with the text, under
            // the box that tells why.
            if (sent)
                self->Finish(true);
            else
                self->SetSending(false);
        });
    // The answer comes from the event loop, after this. Not sent at all (no
    // report server is set; the box said so): the window stays as it was.
    if (started) SetSending(true);
}

void WinCommentReport::SetSending(bool sending) {
    sending_ = sending;
    ShowSending(stSending_, {efComment_, pushButton1_}, sending);
}

void WinCommentReport::Finish(bool sent) {
    sending_ = false;
    closing_ = true;
    hide();
    done(sent ? 1 : 0);
}

bool WinCommentReport::HoldsUnsavedWork() const {
    return isVisible() && !closing_ && !efComment_->toPlainText().trimmed().isEmpty();
}

bool WinCommentReport::AskBeforeQuit() {
    return !HoldsUnsavedWork() || ModMessage::Msg_ShowMessage(MC::Msg_Report_QuitUnsent_q(), MC::Msg_Report_TypedLost(),
                                                              MC::Quit(), MC::Cancel(), 2);
}

void WinCommentReport::closeEvent(QCloseEvent* e) {
    if (closing_) {
        QDialog::closeEvent(e);
        return;
    }
    e->ignore();
}

} // namespace kavio
