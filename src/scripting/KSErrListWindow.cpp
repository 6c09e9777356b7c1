#include "scripting/KSErrListWindow.h"

#include "runtime/script/ScriptLines.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeWidget>

namespace kavio {

namespace {

QPointer<KSErrListWindow>& SharedWindow() {
    static QPointer<KSErrListWindow> window;
    return window;
}

// The engine's error numbers and their messages, number prefix included.
const QHash<int64_t, QString>& Messages() {
    static const QHash<int64_t, QString> table = [] {
        const std::pair<int64_t, const char*> rows[] = {
            {1, "1 : 不明な構文です"},
            {2, "2 : タイプが一致しません"},
            {3, "3 : Case構文はこの式をサポートしません"},
            {4, "4 : コンパイラが実装されていません"},
            {5, "5 : パーサスタックオーバフロー（式が長過ぎます）"},
            {6, "6 : 引数が多すぎます"},
            {7, "7 : 引数が少なすぎます"},
            {8, "8 : 引数の数が不適切です"},
            {9, "9 : 引数の型が不適切です"},
            {10, "10 : 互換性のないデータの代入です"},
            {11, "11 : 定義（宣言）されていない識別子が使用されています"},
            {12, "12 : 不明な演算子です"},
            {13, "13 : 論理演算対象をBooleanとして評価できません"},
            {14, "14 : 配列の境界値が整数ではありません"},
            {15, "15 : 関数のように呼び出されていますがこれは関数ではありません"},
            {16, "16 : 配列ではないものに配列としてアクセスしています"},
            {17, "17 : 配列の次元数指定に誤りがあります"},
            {18, "18 : 配列の次元数が多すぎます"},
            {19, "19 : 配列全体に値を代入する事はできません"},
            {20, "20 : 式の中で配列全体を指定する事はできません"},
            {21, "21 : ByRefキーワードで宣言された引数に式を渡す事はできません"},
            {22, "22 : 識別子が重複しています"},
            {23, "23 : コード生成においてエラーが発生しました"},
            {24, "24 : オーバーロードされたメソッドの指定が曖昧です"},
            {25, "25 : ZbScriptでは多重継承の利用はできません"},
            {26, "26 : インターフェイスのインスタンスを作成する事はできません"},
            {27, "27 : クラスをインターフェイスとして実装する事はできません"},
            {28, "28 :  クラスでないものから継承する事はできません"},
            {29, "29 : Imprementされたインターフェイスが全て実装されていません"},
            {30, "30 : イベントハンドラをクラスの外で使用する事はできません"},
            {31, "31 : 関数の戻り値を無視する事はできません"},
            {32, "32 : Selfキーワードをクラスの外で使用する事はできません"},
            {33, "33 : Meキーワードをクラスの外で使用する事はできません"},
            {34, "34 : Sub内部のReturnに戻り値を指定する事はできません"},
            {35, "35 : 例外オブジェクトが必要です"},
            {40, "40 : デストラクタは引数を持ちません"},
            {41, "41 : Superキーワードをクラスの外で使用する事はできません"},
            {42, "42 : 他のクラスを継承していないクラス内でSuperキーワードを使用する事はできません"},
        };
        QHash<int64_t, QString> t;
        for (const auto& [number, text] : rows) t.insert(number, QString::fromUtf8(text));
        return t;
    }();
    return table;
}

} // namespace

KSErrListWindow* KSErrListWindow::Shared() {
    QPointer<KSErrListWindow>& window = SharedWindow();
    if (!window) {
        window = new KSErrListWindow();
        window->show();
    }
    return window;
}

KSErrListWindow* KSErrListWindow::Instance() { return SharedWindow(); }

KSErrListWindow::KSErrListWindow() : QWidget(nullptr, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("コンパイルエラー"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(400, 300);
    list_ = new QTreeWidget(this);
    list_->setGeometry(0, 0, 400, 300);
    list_->setColumnCount(3);
    list_->setHeaderLabels({QStringLiteral("行番号"), QStringLiteral("行"), QStringLiteral("エラー")});
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setDragDropMode(QAbstractItemView::NoDragDrop);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->header()->setSectionResizeMode(QHeaderView::Fixed);
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionsMovable(false);
    FitColumns();
}

void KSErrListWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    list_->setGeometry(rect());
    FitColumns();
}

// 15%, 35% and 50% of the list's width (its own: the viewport is laid out
// only later).
void KSErrListWindow::FitColumns() {
    const int width = list_->contentsRect().width();
    list_->setColumnWidth(0, width * 15 / 100);
    list_->setColumnWidth(1, width * 35 / 100);
    list_->setColumnWidth(2, width - width * 15 / 100 - width * 35 / 100);
}

void KSErrListWindow::InitWithScript(const QString& source) {
    list_->clear();
    scr_ = script::SplitScriptLines(source);
}

QString KSErrListWindow::MessageFor(int64_t code) { return Messages().value(code); }

void KSErrListWindow::AddErr(int64_t line, int64_t code) {
    const QString text = line >= 0 && line < scr_.size() ? scr_.at(qsizetype(line)) : QString();
    auto* row = new QTreeWidgetItem(list_);
    row->setText(0, QString::number(line));
    row->setText(1, text);
    row->setText(2, MessageFor(code));
}

} // namespace kavio
