/*
 * Reads the attributes of a picked file once per press and writes them to two views in the same
 * order. Line ends are carriage returns in the text handed to callers and line feeds inside the
 * text widget, so they are converted on the way in and again on the way out.
 */
#include "devtools/testbench/WinDebugSandBox_Attr.h"

#include "devtools/testbench/PlatformBenchSupport.h"
#include "platform/imaging/Spotlight.h"
#include "runtime/ImplicitInstance.h"
#include "runtime/OpenDialog.h"

#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>

namespace kavio {

WinDebugSandBox_Attr* WinDebugSandBox_Attr::Shared() { return ImplicitInstance<WinDebugSandBox_Attr>::Get(); }
WinDebugSandBox_Attr* WinDebugSandBox_Attr::Instance() { return ImplicitInstance<WinDebugSandBox_Attr>::Open(); }

WinDebugSandBox_Attr::WinDebugSandBox_Attr() {
    platformbench::SetUpBenchWindow(this, QStringLiteral("work"), 388, 419);
    auto* select = new QPushButton(QStringLiteral("Select"), this);
    select->setObjectName(QStringLiteral("PushButton1"));
    select->setGeometry(20, 14, 80, 20);
    connect(select, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    cbDispName_ = new QCheckBox(QStringLiteral("DispName"), this);
    cbDispName_->setGeometry(113, 15, 100, 20);
    lb1_ = new QTreeWidget(this);
    lb1_->setGeometry(20, 46, 348, 164);
    lb1_->setColumnCount(2);
    lb1_->setHeaderHidden(true);
    lb1_->setRootIsDecorated(false);
    lb1_->setSelectionMode(QAbstractItemView::SingleSelection);
    lb1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ta1_ = new QPlainTextEdit(this);
    ta1_->setGeometry(20, 222, 348, 170);
    ta1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

// The widget returns line feeds, so "a = 1" and "b = 2" on two lines come back with a carriage
// return after each.
QString WinDebugSandBox_Attr::TA1Text() const {
    QString text = ta1_->toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return text;
}

void WinDebugSandBox_Attr::PushButton1_Action() {
    OpenDialog dialog;
    const FolderItem file = dialog.ShowModal();
    if (file.IsNull()) return;
    const OSLib::MDItem item(file);
    // The check box is read here only; toggling it later leaves the listing as it is until another
    // file is picked.
    const DictionaryRef attributes = item.ZbGetAllAttributes(cbDispName_->isChecked());
    lb1_->clear();
    QString text;
    for (int64_t i = 0; i < attributes->Count(); ++i) {
        const QString key = attributes->Key(i).StringValue();
        const QString value = attributes->ValueAt(i).StringValue();
        // Constructing the row with the tree as parent appends it and gives the tree ownership, so
        // the clear() above deletes the rows of the previous file.
        auto* row = new QTreeWidgetItem(lb1_);
        row->setText(0, key);
        row->setText(1, value);
        text += key + QStringLiteral(" = ") + value + QLatin1Char('\r');
    }
    // The text area shows carriage returns as line breaks.
    QString shown = text;
    // This also converts carriage returns inside a value, which then spans several lines here
    // while staying in one list row.
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    ta1_->setPlainText(shown);
}

} // namespace kavio
