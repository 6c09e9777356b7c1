#include "scripting/KavioScriptWindow.h"

#include "core/errors/LogMng.h"
#include "core/errors/ModMessage.h"
#include "messages/MC.h"
#include "runtime/DataPaths.h"
#include "runtime/PlainText.h"
#include "runtime/menus/MenuWindow.h"
#include "runtime/menus/Menus.h"
#include "scripting/KavioZBScript.h"
#include "scripting/ScriptRuns.h"
#include "scripting/ScriptYield.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtGui/QCloseEvent>
#include <QtGui/QFontDatabase>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

namespace kavio {

namespace {

QPointer<KavioScriptWindow>& SharedScriptWindow() {
    static QPointer<KavioScriptWindow> window;
    return window;
}

// The window's size as made, and the controls' places in it.
constexpr int kScriptWindowWidth = 607;
constexpr int kScriptWindowHeight = 514;
constexpr QRect kScriptEditRect{20, 72, 567, 385};
constexpr QRect kScriptClearRect{437, 474, 69, 20};
constexpr QRect kScriptRunRect{518, 474, 69, 20};

// A sample script in the user's language (Japanese, else English), from the
// shipped data; its lines end in CR, as the editor's text does. Empty, with
// a line in the log, when the file cannot be read.
QString SampleText(const QString& name) {
    const QString language = MC::ActiveLanguage() == QLatin1String("ja") ? QStringLiteral("ja") : QStringLiteral("en");
    QFile file(DataPaths::SharedDataPath(QStringLiteral("script/samples/%1.%2.zbs").arg(name, language)));
    if (!file.open(QIODevice::ReadOnly)) {
        LogMng::AddToLog(QStringLiteral("KavioScriptWindow"), QStringLiteral("No sample script: ") + file.fileName());
        return {};
    }
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
}

} // namespace

KavioScriptWindow* KavioScriptWindow::Shared() {
    QPointer<KavioScriptWindow>& window = SharedScriptWindow();
    if (!window) {
        window = new KavioScriptWindow();
        window->show();
    }
    return window;
}

KavioScriptWindow* KavioScriptWindow::Instance() { return SharedScriptWindow(); }

const QStringList& KavioScriptWindow::ContextNames() {
    static const QStringList names = {QStringLiteral("FolderViewer"), QStringLiteral("Graphics"),
                                      QStringLiteral("Runtime"),      QStringLiteral("Window"),
                                      QStringLiteral("Screen"),       QStringLiteral("KavioScriptGlobalContext")};
    return names;
}

QString KavioScriptWindow::FolderViewerSample() { return SampleText(QStringLiteral("FolderViewer")); }
QString KavioScriptWindow::GraphicsSample() { return SampleText(QStringLiteral("Graphics")); }

KavioScriptWindow::KavioScriptWindow() : QWidget(nullptr, Qt::Window) {
    // Closing ends the shared instance; the window goes by deleteLater, so a
    // script that closes it from the Run handler finishes first.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("KavioZBScript"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    resize(kScriptWindowWidth, kScriptWindowHeight);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    // The places above are in pixels, made for 12-point texts at 72 points
    // to the inch: the texts are 12 pixels tall, or the label runs under the
    // pop-up.
    QFont systemFont = font();
    systemFont.setPixelSize(12);
    label1_ = PlainText::NewLabel(QStringLiteral("InitalContext : "), this);
    label1_->setObjectName(QStringLiteral("StaticText1"));
    label1_->setGeometry(20, 15, 100, 20);
    label1_->setFont(systemFont);
    popup_ = new QComboBox(this);
    popup_->setObjectName(QStringLiteral("PopupMenu1"));
    popup_->setGeometry(112, 14, 250, 21);
    popup_->setFont(systemFont);
    popup_->addItems(ContextNames());
    label2_ = PlainText::NewLabel(QStringLiteral("Source : "), this);
    label2_->setObjectName(QStringLiteral("StaticText2"));
    label2_->setGeometry(20, 42, 100, 20);
    label2_->setFont(systemFont);

    edit_ = new QPlainTextEdit(this);
    edit_->setObjectName(QStringLiteral("EditField1"));
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(12);
    edit_->setFont(fixed);
    edit_->setTabChangesFocus(false);
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit_->setPlainText(FolderViewerSample());

    clear_ = new QPushButton(QStringLiteral("Clear"), this);
    clear_->setObjectName(QStringLiteral("PushButton2"));
    clear_->setFont(systemFont);
    run_ = new QPushButton(QStringLiteral("Run"), this);
    run_->setObjectName(QStringLiteral("PushButton1"));
    run_->setFont(systemFont);
    run_->setDefault(true);
    PlaceControls();

    connect(run_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(clear_, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    connect(popup_, &QComboBox::activated, this, [this](int index) { PopupMenu1_Change(index); });
    AddMenuHandlers();
}

// The text area grows with the window; the buttons keep to its bottom right.
void KavioScriptWindow::PlaceControls() {
    const int dw = width() - kScriptWindowWidth;
    const int dh = height() - kScriptWindowHeight;
    edit_->setGeometry(kScriptEditRect.adjusted(0, 0, dw, dh));
    clear_->setGeometry(kScriptClearRect.translated(dw, dh));
    run_->setGeometry(kScriptRunRect.translated(dw, dh));
}

void KavioScriptWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceControls();
}

void KavioScriptWindow::AddMenuHandlers() {
    MenuWindow* menus = MenuWindow::For(this);
    menus->Handlers.Add(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
    menus->Handlers.Add(QStringLiteral("EditSelectAll"), [this] { return _EditSelectAll_Action(); });
    menus->Enabler = [] {
        if (MenuItem* item = Menus::Item(QStringLiteral("EditSelectAll"))) item->setEnabled(true);
    };
}

// Run: a new runner per press, the chosen entry as the context name.
void KavioScriptWindow::PushButton1_Action() {
    if (running_) {
        ScriptRuns::StopMainThreadRuns();
        return;
    }
    // The button is Stop for the run, whatever ends it.
    struct Running {
        QPointer<KavioScriptWindow> window;
        explicit Running(KavioScriptWindow* w) : window(w) { Show(true); }
        ~Running() { Show(false); }
        void Show(bool running) const {
            if (!window) return;
            window->running_ = running;
            window->run_->setText(running ? QStringLiteral("Stop") : QStringLiteral("Run"));
            ScriptYield::SetStopControl(window->run_, running);
        }
    } running(this);
    KavioZBScript runner(popup_->currentText());
    runner.SetSource(edit_->toPlainText());
    runner.Run();
}

void KavioScriptWindow::PushButton2_Action() { edit_->setPlainText(QString()); }

void KavioScriptWindow::PopupMenu1_Change(int index) {
    switch (index) {
    case 0:
        edit_->setPlainText(FolderViewerSample());
        break;
    case 1:
        edit_->setPlainText(GraphicsSample());
        break;
    default:
        edit_->setPlainText(QString());
        break;
    }
}

bool KavioScriptWindow::_FileClose_Action() {
    close();
    return true;
}

// Text the user typed has no other copy: closing asks first. The samples and
// Clear leave nothing to lose.
bool KavioScriptWindow::HoldsUnsavedWork() const { return edit_->document()->isModified(); }

bool KavioScriptWindow::MayClose() {
    return !HoldsUnsavedWork() || ModMessage::Msg_ShowMessage(MC::Msg_Script_CloseEdited_q(), MC::Msg_Script_TypedLost(),
                                                              MC::Close(), MC::Cancel(), 2);
}

bool KavioScriptWindow::AskBeforeQuit() { return MayClose(); }

void KavioScriptWindow::closeEvent(QCloseEvent* event) {
    if (!MayClose()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool KavioScriptWindow::_EditSelectAll_Action() {
    edit_->selectAll();
    return true;
}

} // namespace kavio
