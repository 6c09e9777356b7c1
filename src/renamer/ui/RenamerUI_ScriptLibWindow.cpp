/*
 * Lists the keys of a dictionary in a fixed-size dialog and deletes the selected one. The
 * constructor builds the widgets and wires their signals to the handlers, InitWithLibDict fills
 * the list and keeps the dictionary, and PBDel_Action removes through that kept reference. The
 * list is a snapshot of the keys, so a deletion has to be made in both places.
 */
#include "renamer/ui/RenamerUI_ScriptLibWindow.h"

#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

namespace kavio {

RenamerUI_ScriptLibWindow::RenamerUI_ScriptLibWindow(QWidget* parent) : QDialog(parent) {
    // close() also frees the object, so it must be created with new and not used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("リストを編集"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setFixedSize(402, 269);

    lbScripts_ = new QListWidget(this);
    lbScripts_->setObjectName(QStringLiteral("LBScripts"));
    lbScripts_->setGeometry(20, 13, 270, 236);
    lbScripts_->setSelectionMode(QAbstractItemView::SingleSelection);
    lbScripts_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbScripts_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    pbDel_ = new QPushButton(QStringLiteral("削除"), this);
    pbDel_->setObjectName(QStringLiteral("PBDel"));
    pbDel_->setGeometry(302, 197, 80, 20);
    pbDel_->setEnabled(false);
    // Push buttons in a dialog are auto-default unless told otherwise; without this, Enter with
    // the focus here would delete a script instead of pressing OK.
    pbDel_->setAutoDefault(false);
    pushButton1_ = new QPushButton(QStringLiteral("OK"), this);
    pushButton1_->setObjectName(QStringLiteral("PushButton1"));
    pushButton1_->setGeometry(302, 229, 80, 20);
    pushButton1_->setDefault(true);

    setTabOrder(lbScripts_, pushButton1_);
    setTabOrder(pushButton1_, pbDel_);

    connect(lbScripts_, &QListWidget::itemSelectionChanged, this, [this] { LBScripts_Change(); });
    connect(pbDel_, &QPushButton::clicked, this, [this] { PBDel_Action(); });
    connect(pushButton1_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
}

void RenamerUI_ScriptLibWindow::InitWithLibDict(const DictionaryRef& library) {
    if (!library) {
        close();
        return;
    }
    lbScripts_->clear();
    for (const Variant& key : library->Keys()) lbScripts_->addItem(key.StringValue());
    libDict_ = library;
}

void RenamerUI_ScriptLibWindow::LBScripts_Change() {
    pbDel_->setEnabled(!lbScripts_->selectedItems().isEmpty());
}

void RenamerUI_ScriptLibWindow::PBDel_Action() {
    const QList<QListWidgetItem*> selected = lbScripts_->selectedItems();
    if (selected.isEmpty()) return;
    const QString key = selected.first()->text();
    // The key may have left the dictionary since the list was filled; its row goes either way.
    if (libDict_ && libDict_->HasKey(key)) libDict_->Remove(key);
    // takeItem gives up ownership of the item, so it has to be deleted here.
    delete lbScripts_->takeItem(lbScripts_->row(selected.first()));
}

void RenamerUI_ScriptLibWindow::PushButton1_Action() {
    close();
}

} // namespace kavio
