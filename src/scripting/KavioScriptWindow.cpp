#include "scripting/KavioScriptWindow.h"

#include "core/errors/ModMessage.h"
#include "messages/MC.h"
#include "runtime/menus/MenuWindow.h"
#include "runtime/menus/Menus.h"
#include "scripting/KavioZBScript.h"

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

const QString& FolderViewerSampleText() {
    static const QStringList lines = {
        QStringLiteral("//このウインドウは鈴舟の簡易スクリプティング環境である"),
        QStringLiteral("//KavioZBScriptのスクリプトを入力し、テストするために"),
        QStringLiteral("//使用します。"),
        QStringLiteral(""),
        QStringLiteral("//KavioZBScriptはツールバー項目等で使用されます"),
        QStringLiteral("//KavioZBScriptの詳細は付属のドキュメントを参照して下さい"),
        QStringLiteral(""),
        QStringLiteral("//          Sample Code           //"),
        QStringLiteral(""),
        QStringLiteral("Dim Path as String"),
        QStringLiteral("Path = KS_SelectFolder"),
        QStringLiteral(""),
        QStringLiteral("If NOT(Path = \"\") Then"),
        QStringLiteral("     Viewer_OpenNewViewer(Path)"),
        QStringLiteral("     KS_MsgBox(\"フォルダ「\" + Path + \"」を開きました\")"),
        QStringLiteral("End If"),
    };
    static const QString text = lines.join(QLatin1Char('\r'));
    return text;
}
const QString& GraphicsSampleText() {
    static const QStringList lines = {
        QStringLiteral("//グラデーションを描画するサブルーチン"),
        QStringLiteral("Sub Grad()"),
        QStringLiteral("Dim X,Y,W,H as Integer"),
        QStringLiteral(""),
        QStringLiteral("W = Width"),
        QStringLiteral("H = Height"),
        QStringLiteral("For Y = 0 to H - 1"),
        QStringLiteral("  For X = 0 to W - 1"),
        QStringLiteral(""),
        QStringLiteral("    Rof(X,Y) = (X / W) * 255"),
        QStringLiteral("    Gof(X,Y) = (Y / H) * 255"),
        QStringLiteral(""),
        QStringLiteral("  Next"),
        QStringLiteral("Next"),
        QStringLiteral("End Sub"),
        QStringLiteral(""),
        QStringLiteral("//メイン（処理はここから始まります）"),
        QStringLiteral("Dim Re as Boolean"),
        QStringLiteral("Dim Path as String"),
        QStringLiteral(""),
        QStringLiteral("KS_MsgBox \"KavioZBScriptのサンプルを実行します。\" + Chr(13)+Chr(13) + \"画像ファイルを選択して下さい...\""),
        QStringLiteral(""),
        QStringLiteral("//ファイルを取得"),
        QStringLiteral("Path = KS_GetOpenFolderItem"),
        QStringLiteral("If Path = \"\" Then //ユーザーがキャンセルを押した"),
        QStringLiteral("    Return"),
        QStringLiteral("End If"),
        QStringLiteral(""),
        QStringLiteral("//取得したファイルを展開。\"bg\"という名前をつける。"),
        QStringLiteral("//展開に成功した場合True"),
        QStringLiteral("Re = Graphics_OpenImgFile(Path,\"bg\")"),
        QStringLiteral("If Re Then"),
        QStringLiteral("  //デフォルトの画像に戻る"),
        QStringLiteral("  Graphics_SelectPicture \"\""),
        QStringLiteral("  //画像\"bg\"を描画"),
        QStringLiteral("  DrawPicture \"bg\",0,0"),
        QStringLiteral("End If"),
        QStringLiteral(""),
        QStringLiteral("//\"kavio\"という名前で400*300の画像を作る"),
        QStringLiteral("//成功した場合True。描画対象は\"kavio\"になる"),
        QStringLiteral("Re = Graphics_NewPicture(\"kavio\",400,300)"),
        QStringLiteral("If Re Then"),
        QStringLiteral("  Grad   //上で定義したサブルーチンを呼ぶ"),
        QStringLiteral("  //描画先を現在の画像のマスクに変更"),
        QStringLiteral("  Graphics_FocusMask"),
        QStringLiteral("  ClearRect 0,0,400,300"),
        QStringLiteral("  TextSize  = 160"),
        QStringLiteral("  ForeColor = RGB(120,120,120)"),
        QStringLiteral("  DrawString \"鈴舟\",20,200,400"),
        QStringLiteral("  //デフォルトの画像に戻る"),
        QStringLiteral("  Graphics_SelectPicture \"\""),
        QStringLiteral("  //画像\"kavio\"を描画"),
        QStringLiteral("  DrawPicture \"kavio\",0,0"),
        QStringLiteral("End If"),
    };
    static const QString text = lines.join(QLatin1Char('\r'));
    return text;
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

QString KavioScriptWindow::FolderViewerSample() { return FolderViewerSampleText(); }
QString KavioScriptWindow::GraphicsSample() { return GraphicsSampleText(); }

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
    label1_ = new QLabel(QStringLiteral("InitalContext : "), this);
    label1_->setObjectName(QStringLiteral("StaticText1"));
    label1_->setGeometry(20, 15, 100, 20);
    label1_->setFont(systemFont);
    popup_ = new QComboBox(this);
    popup_->setObjectName(QStringLiteral("PopupMenu1"));
    popup_->setGeometry(112, 14, 250, 21);
    popup_->setFont(systemFont);
    popup_->addItems(ContextNames());
    label2_ = new QLabel(QStringLiteral("Source : "), this);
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
void KavioScriptWindow::closeEvent(QCloseEvent* event) {
    if (edit_->document()->isModified() &&
        !ModMessage::Msg_ShowMessage(QStringLiteral("スクリプトは編集されています。ウインドウを閉じてよろしいですか？"),
                                     QStringLiteral("入力したスクリプトは失われます。"), MC::Close(), MC::Cancel(), 2)) {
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
