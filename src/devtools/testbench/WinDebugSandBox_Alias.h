// WinDebugSandBox_Alias: makes a reference record for a chosen file and
// resolves it back, on the left through AliasMng, on the right through the
// URL's bookmark data; each side shows the chosen file's icon, the record
// (as hexadecimal text) and the icon of the file it resolves to. One window
// at a time (Shared).
#pragma once

#include "devtools/testbench/PlatformBenchSupport.h"
#include "runtime/FolderItem.h"

#include <QtCore/QByteArray>
#include <QtWidgets/QPlainTextEdit>

namespace kavio {

class WinDebugSandBox_Alias : public QWidget {
    Q_OBJECT
public:
    static WinDebugSandBox_Alias* Shared();
    static WinDebugSandBox_Alias* Instance();

    WinDebugSandBox_Alias();

    // Alias side: "Select", "Create Alias", "Resolve Alias".
    void PushButton1_Action();
    void PushButton2_Action();
    void PushButton3_Action();
    // Bookmark side: the same three.
    void PushButton4_Action();
    void PushButton5_Action();
    void PushButton6_Action();

    const FolderItem& TargetFolderItem() const { return targetFolderItem_; }
    const QByteArray& AR() const { return ar_; }
    const FolderItem& TargetFolderItemBm() const { return targetFolderItemBm_; }
    const QByteArray& BM() const { return bm_; }
    QPlainTextEdit* TAAliasRecord() const { return taAliasRecord_; }
    QPlainTextEdit* TABookmark() const { return taBookmark_; }
    platformbench::BenchCanvas* CaIcon1() const { return caIcon1_; }
    platformbench::BenchCanvas* CaIcon2() const { return caIcon2_; }
    platformbench::BenchCanvas* CaIconBm1() const { return caIconBm1_; }
    platformbench::BenchCanvas* CaIconBm2() const { return caIconBm2_; }

private:
    // A file picked with the open dialog, its icon shown; nil for Cancel.
    FolderItem SelectInto(platformbench::BenchCanvas* canvas);
    static void ShowIcon(platformbench::BenchCanvas* canvas, const FolderItem& item);

    FolderItem targetFolderItem_;
    QByteArray ar_;
    FolderItem targetFolderItemBm_;
    QByteArray bm_;
    QPlainTextEdit* taAliasRecord_ = nullptr;
    QPlainTextEdit* taBookmark_ = nullptr;
    platformbench::BenchCanvas* caIcon1_ = nullptr;
    platformbench::BenchCanvas* caIcon2_ = nullptr;
    platformbench::BenchCanvas* caIconBm1_ = nullptr;
    platformbench::BenchCanvas* caIconBm2_ = nullptr;
};

} // namespace kavio
