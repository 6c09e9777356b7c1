// ToolBarItemView: one shortcut item of the folder-window toolbar: the file
// or folder it stands for (TargetKF), its entry file in the toolbar folder
// (AliasFile), the target's icon, its place and size on the bar, and its
// drawing: on the bar (DrawImg), as a picture of its own (GetImg), and as it
// looks while the user drags it (GetImgDraging, PlotImgDraging).
//
// The store (ToolBarDB) makes the items and sets Left and IsSelected; the bar
// sets Visible; the animation moves Left. Only the 32-pixel icon is kept:
// every picture is made anew on request.
//
// Drawing operations raise what the picture factory raises
// (ErrMng::KavioException when a picture cannot be made). GetKFItem is the
// only operation that logs. Main thread only.
#pragma once

#include "model/KavioFile.h"
#include "runtime/FolderItem.h"
#include "runtime/Picture.h"

#include <QtCore/QString>
#include <cstdint>
#include <memory>

class QPainter;

namespace kavio {

class KavioStyleGraphics;

class ToolBarItemView {
public:
    static constexpr int64_t kMinWidth = 48;
    static constexpr int64_t kMaxWidth = 96;
    static constexpr int64_t kHeight = 52;
    static constexpr int kIconSize = 32;
    static constexpr int kIconTop = 4;
    static constexpr int kSelectSquare = 36;
    static constexpr int kDraggingTextSize = 10;

    // Takes the target's icon (32 px) and drops its other cached pictures;
    // the width is the name's width in the default font, clamped to 48..96.
    // A null target raises NilObjectException.
    ToolBarItemView(const KavioFileRef& target, const FolderItem& aliasFile);

    int64_t Width = kMinWidth;
    int64_t Height = kHeight;
    KavioFileRef TargetKF;
    int64_t Left = 0;
    bool IsSelected = false;
    Picture Icon;
    bool Visible = true;
    FolderItem AliasFile;

    // A new picture of the item (Width x Height), the name cut off at its
    // right edge when it is wider than the item.
    Picture GetImg(KavioStyleGraphics& style) const;
    // There is no inactive picture: nullptr.
    Picture GetItemDisactive() const { return nullptr; }
    // The target; without one, a new nil file (logged on every call).
    KavioFileRef GetKFItem() const;
    // A new picture of the item as it is dragged: icon under a half-dark
    // veil, the name in white.
    Picture GetImgDraging() const;
    FolderItem GetAliasFolderItem() const { return AliasFile; }
    // Draws the item at (x, y) in the style's look: the selection square in
    // "selectColor" when selected (only with an icon), the icon, the name in
    // "textColor", shortened with an ellipsis to the item's width. Nothing
    // for a hidden item or one without target.
    void DrawImg(KavioStyleGraphics& style, QPainter& g, int64_t x, int64_t y) const;
    // Draws the dragging look's icon and name (no veil, no style) at (x, y),
    // also while the item is hidden on the bar.
    void PlotImgDraging(QPainter& g, int64_t x, int64_t y) const;

private:
    QString Name() const;
    int IconWidth() const;
    int IconHeight() const;
    int64_t IconX() const;
    // The name's baseline below the item's top, in the painter's font.
    int64_t TextTop(const QPainter& g) const;
    // The name's left edge for a text width.
    int64_t TextLeft(int64_t textWidth) const;
    void FillSelection(KavioStyleGraphics& style, QPainter& g, int64_t x, int64_t y) const;
    Picture NewPicture() const;
};
using ToolBarItemRef = std::shared_ptr<ToolBarItemView>;

} // namespace kavio
