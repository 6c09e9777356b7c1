/*
 * Builds the script texts the tests feed to the engine as single strings with CR between lines.
 * The two samples are kept as tables with one script line per entry and are joined anew at each
 * call, while the short texts are written out with their CRs in place. An empty entry is a blank
 * script line, so adding or dropping one shifts the line numbers the engine reports.
 */
#include "ScriptSamples.h"

namespace kavio::test {

namespace {

// The scripting window's samples, line by line.
const char* const kFolderViewer[] = {
    "//このウインドウは鈴舟の簡易スクリプティング環境である",
    "//KavioZBScriptのスクリプトを入力し、テストするために",
    "//使用します。",
    "",
    "//KavioZBScriptはツールバー項目等で使用されます",
    "//KavioZBScriptの詳細は付属のドキュメントを参照して下さい",
    "",
    "//          Sample Code           //",
    "",
    "Dim Path as String",
    "Path = KS_SelectFolder",
    "",
    "If NOT(Path = \"\") Then",
    "     Viewer_OpenNewViewer(Path)",
    "     KS_MsgBox(\"フォルダ「\" + Path + \"」を開きました\")",
    "End If",
};

// Changing a name, number or text here changes the calls and pixels that the graphics tests
// expect.
const char* const kGraphics[] = {
    "//グラデーションを描画するサブルーチン",
    "Sub Grad()",
    "Dim X,Y,W,H as Integer",
    "",
    "W = Width",
    "H = Height",
    "For Y = 0 to H - 1",
    "  For X = 0 to W - 1",
    "",
    "    Rof(X,Y) = (X / W) * 255",
    "    Gof(X,Y) = (Y / H) * 255",
    "",
    "  Next",
    "Next",
    "End Sub",
    "",
    "//メイン（処理はここから始まります）",
    "Dim Re as Boolean",
    "Dim Path as String",
    "",
    "KS_MsgBox \"KavioZBScriptのサンプルを実行します。\" + Chr(13)+Chr(13) + \"画像ファイルを選択して下さい...\"",
    "",
    "//ファイルを取得",
    "Path = KS_GetOpenFolderItem",
    "If Path = \"\" Then //ユーザーがキャンセルを押した",
    "    Return",
    "End If",
    "",
    "//取得したファイルを展開。\"bg\"という名前をつける。",
    "//展開に成功した場合True",
    "Re = Graphics_OpenImgFile(Path,\"bg\")",
    "If Re Then",
    "  //デフォルトの画像に戻る",
    "  Graphics_SelectPicture \"\"",
    "  //画像\"bg\"を描画",
    "  DrawPicture \"bg\",0,0",
    "End If",
    "",
    "//\"kavio\"という名前で400*300の画像を作る",
    "//成功した場合True。描画対象は\"kavio\"になる",
    "Re = Graphics_NewPicture(\"kavio\",400,300)",
    "If Re Then",
    "  Grad   //上で定義したサブルーチンを呼ぶ",
    "  //描画先を現在の画像のマスクに変更",
    "  Graphics_FocusMask",
    "  ClearRect 0,0,400,300",
    "  TextSize  = 160",
    "  ForeColor = RGB(120,120,120)",
    "  DrawString \"鈴舟\",20,200,400",
    "  //デフォルトの画像に戻る",
    "  Graphics_SelectPicture \"\"",
    "  //画像\"kavio\"を描画",
    "  DrawPicture \"kavio\",0,0",
    "End If",
};

// N comes from the array itself, so no line count has to be kept in step. The entries are read as
// UTF-8 for their Japanese text. CR goes only between lines: "a", "", "b" give "a\r\rb", with none
// at the end.
template <size_t N> QString JoinCr(const char* const (&lines)[N]) {
    QStringList l;
    for (const char* s : lines) l.append(QString::fromUtf8(s));
    return l.join(u'\r');
}

} // namespace

QString FolderViewerSample() { return JoinCr(kFolderViewer); }
QString GraphicsSample() { return JoinCr(kGraphics); }

QString TemplateScript() {
    return QStringLiteral("DrawString \"新規プラグインを作成しました。スクリプトを編集ボタンを押してプラグインの処理を実装してください\",10,30,180");
}

// All Dims come before the first assignment. Each block ends its last line with a CR, and the
// "\r\r" after it makes the two empty lines.
QString ParameterLinesExample() {
    return QStringLiteral("Dim IsPreviewRun as Boolean\r"
                          "Dim Radius as Integer\r"
                          "Dim Tint as Color\r"
                          "Dim Title as String\r"
                          "\r\r"
                          "IsPreviewRun = False\r"
                          "Radius = 12\r"
                          "Tint = RGB(255,128,0)\r"
                          "Title = \"\"\r"
                          "\r\r");
}

// IsPreviewRun is there even without elements. Of each three CRs the first ends the line and the
// others are the empty lines.
QString ParameterLinesWithoutElements() {
    return QStringLiteral("Dim IsPreviewRun as Boolean\r\r\rIsPreviewRun = False\r\r\r");
}

} // namespace kavio::test
