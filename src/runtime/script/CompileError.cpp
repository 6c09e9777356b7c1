/*
 * Turns compile-error numbers into the Japanese messages shown for them, and takes such a message
 * apart again. One table feeds both directions: a message is a meaning followed by the token in
 * corner brackets, and the reverse looks the meaning up by the same number to find where the token
 * starts. The two must change together, since a different bracket on one side would keep the other
 * from matching.
 */
#include "runtime/script/CompileError.h"

#include <QtCore/QHash>

namespace kavio::script {

QString CompileErrorMeaning(int number) {
    // Built on the first call and only read after that. Numbers 36 to 39 have no entry and give an
    // empty string, as any number outside the table does.
    static const QHash<int, QString> meanings = {
        {1, QStringLiteral("不明な構文です")},
        {2, QStringLiteral("タイプが一致しません")},
        {3, QStringLiteral("Case構文はこの式をサポートしません")},
        {4, QStringLiteral("コンパイラが実装されていません")},
        {5, QStringLiteral("パーサスタックオーバフロー（式が長過ぎます）")},
        {6, QStringLiteral("引数が多すぎます")},
        {7, QStringLiteral("引数が少なすぎます")},
        {8, QStringLiteral("引数の数が不適切です")},
        {9, QStringLiteral("引数の型が不適切です")},
        {10, QStringLiteral("互換性のないデータの代入です")},
        {11, QStringLiteral("定義（宣言）されていない識別子が使用されています")},
        {12, QStringLiteral("不明な演算子です")},
        {13, QStringLiteral("論理演算対象をBooleanとして評価できません")},
        {14, QStringLiteral("配列の境界値が整数ではありません")},
        {15, QStringLiteral("関数のように呼び出されていますがこれは関数ではありません")},
        {16, QStringLiteral("配列ではないものに配列としてアクセスしています")},
        {17, QStringLiteral("配列の次元数指定に誤りがあります")},
        {18, QStringLiteral("配列の次元数が多すぎます")},
        {19, QStringLiteral("配列全体に値を代入する事はできません")},
        {20, QStringLiteral("式の中で配列全体を指定する事はできません")},
        {21, QStringLiteral("ByRefキーワードで宣言された引数に式を渡す事はできません")},
        {22, QStringLiteral("識別子が重複しています")},
        {23, QStringLiteral("コード生成においてエラーが発生しました")},
        {24, QStringLiteral("オーバーロードされたメソッドの指定が曖昧です")},
        {25, QStringLiteral("ZbScriptでは多重継承の利用はできません")},
        {26, QStringLiteral("インターフェイスのインスタンスを作成する事はできません")},
        {27, QStringLiteral("クラスをインターフェイスとして実装する事はできません")},
        {28, QStringLiteral("クラスでないものから継承する事はできません")},
        {29, QStringLiteral("Imprementされたインターフェイスが全て実装されていません")},
        {30, QStringLiteral("イベントハンドラをクラスの外で使用する事はできません")},
        {31, QStringLiteral("関数の戻り値を無視する事はできません")},
        {32, QStringLiteral("Selfキーワードをクラスの外で使用する事はできません")},
        {33, QStringLiteral("Meキーワードをクラスの外で使用する事はできません")},
        {34, QStringLiteral("Sub内部のReturnに戻り値を指定する事はできません")},
        {35, QStringLiteral("例外オブジェクトが必要です")},
        {40, QStringLiteral("デストラクタは引数を持ちません")},
        {41, QStringLiteral("Superキーワードをクラスの外で使用する事はできません")},
        {42, QStringLiteral("他のクラスを継承していないクラス内でSuperキーワードを使用する事はできません")},
    };
    return meanings.value(number);
}

QString CompileErrorMessage(int number, const QString& token) {
    return CompileErrorMeaning(number) + u'「' + token + u'」';
}

CompileError MakeCompileError(int line, int number, const QString& token) {
    return CompileError{line, number, token, CompileErrorMessage(number, token)};
}

QString EndOfLineToken() { return QStringLiteral("行末"); }
QString EndOfSourceToken() { return QStringLiteral("ソースの末尾"); }

std::optional<QString> TokenOfMessage(int number, const QString& message) {
    const QString meaning = CompileErrorMeaning(number);
    // An unknown number is refused first: its empty meaning would let any text in brackets match.
    if (meaning.isEmpty() || !message.startsWith(meaning + u'「') || !message.endsWith(u'」')) return std::nullopt;
    // For number 1 the meaning has 7 characters, so the 13 of 不明な構文です「Next」 give mid(8, 4), which
    // is Next. An empty token gives an empty string, not nullopt.
    return message.mid(meaning.size() + 1, message.size() - meaning.size() - 2);
}

} // namespace kavio::script
