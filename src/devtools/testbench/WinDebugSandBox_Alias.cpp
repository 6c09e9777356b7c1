/*
 * Runs two independent round trips from file to stored bytes and back, one per half of the window.
 * In each half the first button stores a target, the second turns that target into bytes, and the
 * third resolves the bytes. The steps share only member fields, and a step whose input is still
 * null or empty returns without a message. Picking a new target leaves the earlier bytes in place,
 * so resolving still concerns the file they were made from until the second button is pressed
 * again.
 */
#include "devtools/testbench/WinDebugSandBox_Alias.h"

#include "model/KavioFile.h"
#include "platform/cocoa/Foundation.h"
#include "platform/files/AliasMng.h"
#include "runtime/ImplicitInstance.h"
#include "runtime/OpenDialog.h"
#include "runtime/PlainText.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace kavio {

namespace {

// A record as text: its bytes in hexadecimal, two digits a byte, separated
// by blanks (the bytes are no text in any encoding).
QString AliasBenchHex(const QByteArray& record) { return QString::fromLatin1(record.toHex(' ')); }

} // namespace

WinDebugSandBox_Alias* WinDebugSandBox_Alias::Shared() { return ImplicitInstance<WinDebugSandBox_Alias>::Get(); }
WinDebugSandBox_Alias* WinDebugSandBox_Alias::Instance() { return ImplicitInstance<WinDebugSandBox_Alias>::Open(); }

// The right half repeats the left 283 pixels further on: canvases at 20 and 303, their side
// buttons at 132 and 415. A control moved in one half needs the same move in the other to keep
// them aligned.
WinDebugSandBox_Alias::WinDebugSandBox_Alias() {
    platformbench::SetUpBenchWindow(this, QStringLiteral("Alias"), 600, 432);
    auto label = [this](const QString& text, int x, int y, int w) {
        (PlainText::NewLabel(text, this))->setGeometry(x, y, w, 20);
    };
    // Captions occur twice in this window, so the object name is what tells two equal buttons
    // apart. The member pointer lets one helper wire all six actions.
    auto button = [this](const QString& caption, const char* name, int x, int y, int w, void (WinDebugSandBox_Alias::*action)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, y, w, 20);
        connect(b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
    };
    auto canvas = [this](int x, int y) {
        auto* c = new platformbench::BenchCanvas(this);
        c->setGeometry(x, y, 100, 100);
        return c;
    };
    auto area = [this](int x) {
        auto* t = new QPlainTextEdit(this);
        t->setGeometry(x, 193, 261, 100);
        t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        return t;
    };
    label(QStringLiteral("Alias"), 20, 14, 100);
    caIcon1_ = canvas(20, 46);
    button(QStringLiteral("Select"), "PushButton1", 132, 46, 80, &WinDebugSandBox_Alias::PushButton1_Action);
    button(QStringLiteral("Create Alias"), "PushButton2", 20, 161, 100, &WinDebugSandBox_Alias::PushButton2_Action);
    taAliasRecord_ = area(20);
    caIcon2_ = canvas(20, 312);
    button(QStringLiteral("Resolve Alias"), "PushButton3", 132, 312, 107, &WinDebugSandBox_Alias::PushButton3_Action);
    label(QStringLiteral("Bookmark(CFURL)"), 303, 14, 139);
    caIconBm1_ = canvas(303, 46);
    button(QStringLiteral("Select"), "PushButton4", 415, 46, 80, &WinDebugSandBox_Alias::PushButton4_Action);
    button(QStringLiteral("Create Alias"), "PushButton5", 303, 161, 100, &WinDebugSandBox_Alias::PushButton5_Action);
    taBookmark_ = area(303);
    caIconBm2_ = canvas(303, 312);
    button(QStringLiteral("Resolve Alias"), "PushButton6", 415, 312, 107, &WinDebugSandBox_Alias::PushButton6_Action);
}

// The icon size is taken from the canvas, 100 as laid out above, and has to be set before the icon
// is requested.
void WinDebugSandBox_Alias::ShowIcon(platformbench::BenchCanvas* canvas, const FolderItem& item) {
    KavioFileRef file = KavioFile::New(item);
    file->IconSize = canvas->width();
    canvas->SetBackdrop(file->Icon(true));
}

// On Cancel the canvas keeps its picture and a null item is returned; the callers test for it so
// that the earlier target survives too.
FolderItem WinDebugSandBox_Alias::SelectInto(platformbench::BenchCanvas* canvas) {
    OpenDialog dialog;
    const FolderItem file = dialog.ShowModal();
    if (!file.IsNull()) ShowIcon(canvas, file);
    return file;
}

void WinDebugSandBox_Alias::PushButton1_Action() {
    const FolderItem file = SelectInto(caIcon1_);
    if (!file.IsNull()) targetFolderItem_ = file;
}

void WinDebugSandBox_Alias::PushButton2_Action() {
    if (targetFolderItem_.IsNull()) return;
    ar_ = AliasMng::CreateAlias(targetFolderItem_);
    // The bytes 01 AB appear as "01 ab". The text is for display only: resolving reads ar_, so
    // typing in the area changes nothing.
    taAliasRecord_->setPlainText(AliasBenchHex(ar_));
}

void WinDebugSandBox_Alias::PushButton3_Action() {
    if (ar_.isEmpty()) return;
    const FolderItem resolved = AliasMng::ResolveAlias(ar_, false);
    if (resolved.IsNull()) {
        platformbench::ShowBenchMessage(QStringLiteral("fail to resolve alias."));
        return;
    }
    ShowIcon(caIcon2_, resolved);
}

void WinDebugSandBox_Alias::PushButton4_Action() {
    const FolderItem file = SelectInto(caIconBm1_);
    if (!file.IsNull()) targetFolderItemBm_ = file;
}

void WinDebugSandBox_Alias::PushButton5_Action() {
    if (targetFolderItemBm_.IsNull()) return;
    using CocoaLibMod::NSData;
    using CocoaLibMod::NSURL;
    // Each step runs only if the one before gave a value. A failure anywhere ends in an empty bm_,
    // which clears the text area and makes the resolve button do nothing.
    const std::optional<NSURL> url = NSURL::URLWithString(targetFolderItemBm_.URLPath());
    const std::optional<NSData> data = url ? url->bookmarkData() : std::nullopt;
    const std::optional<QByteArray> bytes = data ? data->getBytes() : std::nullopt;
    bm_ = bytes.value_or(QByteArray());
    taBookmark_->setPlainText(AliasBenchHex(bm_));
}

void WinDebugSandBox_Alias::PushButton6_Action() {
    if (bm_.isEmpty()) return;
    using CocoaLibMod::NSData;
    using CocoaLibMod::NSURL;
    const std::optional<NSURL> url = NSURL::URLByResolvingBookmarkData(NSData::dataWithBytes(bm_));
    // A bookmark that gives no URL becomes a null item here, so it shares the message below with a
    // URL that leads to no item.
    const FolderItem file = url ? FolderItem::FromURLPath(url->absoluteString()) : FolderItem();
    if (file.IsNull()) {
        platformbench::ShowBenchMessage(QStringLiteral("fail to resolve alias."));
        return;
    }
    ShowIcon(caIconBm2_, file);
}

} // namespace kavio
