#include "reports/WinCommentReport.h"

#include "core/geometry/TextRoom.h"
#include "messages/MC.h"
#include "reports/KavioSystemReport.h"
#include "reports/ReportIcon.h"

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
    connect(pushButton1_, &QPushButton::clicked, this, [this] { CloseWithSelected(true); });
    connect(pushButton2_, &QPushButton::clicked, this, [this] { CloseWithSelected(false); });
}

void WinCommentReport::CloseWithSelected(bool send) {
    // Not sent (no report server is set; the box said so): the window stays
    // open with what the user wrote.
    if (send && !KavioSystemReport::SendCommentReport(KavioSystemReport::CommentMessage(
                    KavioSystemReport::GetAppInfo(), efComment_->toPlainText())))
        return;
    closing_ = true;
    hide();
    done(send ? 1 : 0);
}

void WinCommentReport::closeEvent(QCloseEvent* e) {
    if (closing_) {
        QDialog::closeEvent(e);
        return;
    }
    e->ignore();
}

} // namespace kavio
