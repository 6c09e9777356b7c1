/*
 * Shows a list of applications in a modal dialog and turns the selected row back into an
 * application. ShowDialogWithApplications stores the lists, fills the rows, blocks in exec and
 * then reads the result. Row numbers are indices into apps_, so rows must keep that order. The
 * Open button is the one place that sets isOk_, which separates a choice from other ways of
 * closing.
 */
#include "fileops/openwith/WinOpenerSelecter.h"

#include "core/geometry/TextRoom.h"
#include "fileops/openwith/AppIcon.h"
#include "fileops/openwith/AppRegistry.h"
#include "messages/MC.h"
#include "runtime/PlainText.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <algorithm>

namespace kavio {

using CocoaLibMod::NSURL;

WinOpenerSelecter::WinOpenerSelecter(QWidget* parent) : QDialog(parent) {
    setWindowTitle(MC::SelectApp());
    setObjectName(QStringLiteral("WinOpenerSelecter"));
    setMinimumSize(330, 260);
    resize(330, 260);

    reason_ = PlainText::NewLabel(QString(), this);
    reason_->setObjectName(QStringLiteral("Reason"));
    reason_->setWordWrap(true);
    reason_->hide();
    auto* label = PlainText::NewLabel(MC::Msg_SelectApp_c(), this);
    label->setObjectName(QStringLiteral("StaticText1"));
    label->setMinimumHeight(TextRoom::NeededHeight(label));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("LBApps"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setIconSize(QSize(16, 16));
    list_->setUniformItemSizes(true);
    open_ = new QPushButton(MC::Open(), this);
    open_->setObjectName(QStringLiteral("PBOpen"));
    open_->setDefault(true);
    open_->setEnabled(false);
    cancel_ = new QPushButton(MC::Cancel(), this);
    cancel_->setObjectName(QStringLiteral("PushButton2"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(open_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 14, 20, 20);
    layout->addWidget(reason_);
    layout->addWidget(label);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    // Keeps Open in step with the selection. It is connected before any rows exist, so selecting
    // the first row in SetList enables the button.
    connect(list_, &QListWidget::itemSelectionChanged, this,
            [this] { open_->setEnabled(!list_->selectedItems().isEmpty()); });
    // A double click goes through the button, so it takes the same path as pressing Open.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
        if (!list_->selectedItems().isEmpty() && open_->isEnabled())
            open_->click();
    });
    connect(open_, &QPushButton::clicked, this, [this] {
        isOk_ = true;
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void WinOpenerSelecter::SetReason(const QString& why) {
    reason_->setText(why);
    reason_->setVisible(!why.isEmpty());
    // Makes room for the wrapped text. At a width of 330 the dialog widens to 420 and the text is
    // measured at 380, the 40 matching the left and right margins of 20 each.
    if (!why.isEmpty()) resize(std::max(width(), 420), height() + reason_->heightForWidth(std::max(width(), 420) - 40));
}

std::optional<NSURL> WinOpenerSelecter::ShowDialogWithApplications(
    const QList<NSURL>& applications, QWidget* window,
    const QList<std::optional<OSLib::LaunchServices::ApplicationInfo>>& infos) {
    apps_ = applications;
    // Infos are paired with applications by index, so a list of another length is dropped as a
    // whole and SetList asks the registry instead.
    infos_ = infos.size() == applications.size() ? infos : decltype(infos_)();
    // Clears the answer of an earlier showing, which would otherwise turn a cancel into a choice.
    isOk_ = false;
    SetList();
    if (window) {
        // The flags are passed along because setting a parent without them would make the dialog
        // an embedded child widget instead of a window.
        setParent(window, windowFlags() | Qt::Dialog);
        setWindowModality(Qt::WindowModal);
    } else {
        setWindowModality(Qt::ApplicationModal);
    }
    exec();
    return GetResult();
}

void WinOpenerSelecter::SetList() {
    list_->clear();
    AppRegistry& registry = CurrentAppRegistry();
    for (qsizetype i = 0; i < apps_.size(); ++i) {
        const auto info = infos_.isEmpty() ? registry.Info(apps_[i]) : infos_[i];
        QString text = info ? info->name : apps_[i].absoluteString();
        if (i == 0)
            text += QStringLiteral(" (") + MC::Default() + QStringLiteral(")");
        // Constructing the row with the list adds it at the end, and the list owns it from then
        // on.
        auto* row = new QListWidgetItem(text, list_);
        row->setSizeHint(QSize(0, 20));
        if (info)
            row->setIcon(AppIcon(*info));
    }
    // Preselects the first application, so Enter opens it at once through the default button.
    if (list_->count() > 0)
        list_->setCurrentRow(0);
}

std::optional<NSURL> WinOpenerSelecter::GetResult() const {
    const int row = list_->currentRow();
    // A current row can exist without being selected, so both are checked, along with the range,
    // before indexing.
    if (!isOk_ || row < 0 || row >= apps_.size() || list_->selectedItems().isEmpty())
        return std::nullopt;
    return apps_[row];
}

} // namespace kavio
