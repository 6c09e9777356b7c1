/*
 * Lays out a fixed-size window over the static settings of VerCheckMng and turns its three buttons
 * into calls on that module. The constructor copies the settings into the controls once; after
 * that, data flows only the other way, from the two fields into the module, in PushButton3_Action.
 * The two check buttons pass nothing from the fields, so typed text has to be stored first to
 * reach the module.
 */
#include "devtools/testbench/WinDebugSandBox_VerCheck.h"

#include "devtools/testbench/BenchFieldNumber.h"
#include "devtools/testbench/PlatformBenchSupport.h"
#include "messages/MC.h"
#include "reports/VerCheckMng.h"
#include "runtime/ImplicitInstance.h"
#include "runtime/PlainText.h"
#include "runtime/TotalSeconds.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace kavio {

WinDebugSandBox_VerCheck* WinDebugSandBox_VerCheck::Shared() { return ImplicitInstance<WinDebugSandBox_VerCheck>::Get(); }
WinDebugSandBox_VerCheck* WinDebugSandBox_VerCheck::Instance() {
    return ImplicitInstance<WinDebugSandBox_VerCheck>::Open();
}

WinDebugSandBox_VerCheck::WinDebugSandBox_VerCheck() {
    platformbench::SetUpBenchWindow(this, MC::DefaultFileName(), 329, 235);
    // The controls below have absolute positions and no layout, so the size is pinned to the one
    // they were placed for.
    setFixedSize(329, 235);
    auto label = [this](const QString& text, int x, int y) {
        auto* l = PlainText::NewLabel(text, this);
        l->setGeometry(x, y, 141, 20);
        return l;
    };
    auto field = [this](const char* name, int y) {
        auto* f = new QLineEdit(this);
        f->setObjectName(QString::fromLatin1(name));
        f->setGeometry(173, y, 80, 22);
        return f;
    };
    // The handler comes in as a member pointer and is captured by value, since the connection
    // outlives this constructor. With the window as context object, Qt drops the connection when
    // the window is destroyed.
    auto button = [this](const QString& caption, const char* name, int x, int y, int w,
                         void (WinDebugSandBox_VerCheck::*action)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, y, w, 20);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
        return b;
    };
    label(QStringLiteral("CheckIntervalDay : "), 20, 30);
    efInterval_ = field("EFInterval", 27);
    label(QStringLiteral("IgnoreVer : "), 20, 62);
    efIgnore_ = field("EFIgnore", 59);
    label(QStringLiteral("LastChecked : "), 20, 93);
    // This text is only a placeholder; the last line of the constructor replaces it when there is
    // a date.
    stLast_ = label(QStringLiteral("(none)"), 173, 93);
    stLast_->setObjectName(QStringLiteral("STLast"));
    pushButton3_ = button(QStringLiteral("SetToPref"), "PushButton3", 196, 127, 113,
                          &WinDebugSandBox_VerCheck::PushButton3_Action);
    auto* separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("Separator1"));
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setGeometry(0, 159, 329, 1);
    pushButton2_ = button(QStringLiteral("CheckIfNeed"), "PushButton2", 45, 186, 116,
                          &WinDebugSandBox_VerCheck::PushButton2_Action);
    pushButton1_ = button(QStringLiteral("CheckNow"), "PushButton1", 173, 186, 116,
                          &WinDebugSandBox_VerCheck::PushButton1_Action);

    // The module's values of this moment.
    efInterval_->setText(QString::number(VerCheckMng::CheckIntervalDay()));
    efIgnore_->setText(VerCheckMng::IgnoreVer());
    // The test is whether a value is present, not whether it is nonzero: a stored 0.0 is still
    // shown as a date.
    if (const std::optional<double> last = VerCheckMng::LastCheckDate()) stLast_->setText(LastCheckText(*last));
}

QString WinDebugSandBox_VerCheck::LastCheckText(double totalSeconds) { return TotalSecondsText(totalSeconds); }

void WinDebugSandBox_VerCheck::PushButton1_Action() {
    // The check runs on by itself and releases itself; nothing keeps it.
    VerCheckMng::CheckNow(true, true);
}

void WinDebugSandBox_VerCheck::PushButton2_Action() { VerCheckMng::CheckIfNeed(); }

void WinDebugSandBox_VerCheck::PushButton3_Action() {
    // Both values are written on every press, changed or not, and an emptied ignore field goes in
    // as an empty text.
    VerCheckMng::SetIgnoreVer(efIgnore_->text());
    VerCheckMng::SetCheckIntervalDay(testbench::BenchFieldInteger(efInterval_->text()));
}

} // namespace kavio
