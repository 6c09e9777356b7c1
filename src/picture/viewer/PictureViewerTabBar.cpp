/*
 * Paints the tab bar of a picture window and its tabs from theme packages. The bar sets itself up
 * when the base raises Open and supplies its own tab items and separator. Each tab picks the
 * active or inactive style anew whenever it paints, so a change of selection needs no update of
 * stored state. Title and info text share one text setup, while the background and the close box
 * read the style directly.
 */
#include "picture/viewer/PictureViewerTabBar.h"

#include "folderview/tabs/MivoTabAddTabItem.h"
#include "folderview/tabs/MivoTabSepBar.h"
#include "folderview/tabs/TabPainting.h"
#include "style/KavioStyle.h"
#include "style/KavioStyleGraphics.h"

#include <QtGui/QPainter>
#include <algorithm>

namespace kavio {

namespace {

// The package is read only when the slot is still empty, so a slot must always be used with the
// same package.
KavioStyleGraphics& SharedPictureTabStyle(std::unique_ptr<KavioStyleGraphics>& slot, const char* package) {
    if (!slot) slot = std::make_unique<KavioStyleGraphics>(QString::fromLatin1(package));
    return *slot;
}

} // namespace

// ---------------------------------------------------------------- the bar

PictureViewerTabBar::PictureViewerTabBar(QWidget* parent) : MivoTabBar(parent) {
    // The base's Open step has made the first tab, the add-tab button and
    // the separator; its first paint follows.
    connect(this, &MivoTabBar::Open, this, [this] {
        TabGroup = QStringLiteral("PictureViewer");
        DefaultTabWidth = 220;
        // Picture windows have no add-tab button.
        for (const MivoTabItemRef& item : GetSysTabArr()) {
            if (dynamic_cast<MivoTabAddTabItem*>(item.get())) item->Visible = false;
        }
        // Raised last, so listeners find the group, the default width and the hidden button
        // already in place.
        Q_EMIT Opened();
    });
}

PictureViewerTabBar::~PictureViewerTabBar() = default;

// Made on first use and kept per bar, unlike the tab styles, which all tabs share.
KavioStyleGraphics& PictureViewerTabBar::StyleGraphics() {
    if (!SG) SG = std::make_unique<KavioStyleGraphics>(QStringLiteral("app.pictureView.tab"));
    return *SG;
}

MivoTabItemRef PictureViewerTabBar::NewTabItem() { return std::make_shared<PictureViewerTabItem>(this); }

std::unique_ptr<MivoTabSepBar> PictureViewerTabBar::NewSepBar() {
    auto sep = std::make_unique<MivoTabSepBar>();
    const KavioStyleRef style = KavioStyle::StyleForPackage(QStringLiteral("app.pictureView.tab.bar"));
    sep->BackgroundColor = style->PropColor(QStringLiteral("fillColor")).ToQColor();
    const QColor line = style->PropColor(QStringLiteral("lineColor")).ToQColor();
    sep->BarTopColor = line;
    sep->BarBottomColor = line;
    // Clamped as a 64-bit value before narrowing, so an extreme theme value cannot wrap in the
    // cast: 100 becomes 64 and -5 becomes -1.
    sep->TopLineWidth = int(std::clamp<int64_t>(style->PropInteger(QStringLiteral("lineWidth")), -1, 64));
    return sep;
}

bool PictureViewerTabBar::Event_PaintBackground(QPainter& g) {
    StyleGraphics().FillRect(g, 0, 0, width(), height());
    return true;
}

// ---------------------------------------------------------------- a tab

PictureViewerTabItem::PictureViewerTabItem(MivoTabBar* bar) : MivoTabItem(bar) {}

// The two statics serve the tabs of every picture window, so a theme package is loaded once per
// state and not once per tab.
KavioStyleGraphics& PictureViewerTabItem::StyleGraphics(const MivoTabItem& item) {
    static std::unique_ptr<KavioStyleGraphics> SGAct;
    static std::unique_ptr<KavioStyleGraphics> SGInact;
    return item.IsSelected ? SharedPictureTabStyle(SGAct, "app.pictureView.tab.active")
                           : SharedPictureTabStyle(SGInact, "app.pictureView.tab.inactive");
}

PictureViewerTabItem::sRect PictureViewerTabItem::AreaIcon() const {
    sRect r = MivoTabItem::AreaIcon();
    r.y += 1;
    return r;
}

// Sets pen and font on the painter, so it has to run before DrawLineText. Without a style the
// painter keeps what it had.
void PictureViewerTabItem::SetTextStyle(QPainter& g) const {
    const KavioStyleRef style = StyleGraphics(*this).Style();
    if (!style) return;
    g.setPen(style->PropColor(QStringLiteral("textColor")).ToQColor());
    QFont font = g.font();
    font.setFamily(KavioStyleGraphics::FontFamily(style->PropString(QStringLiteral("textFont"))));
    // 0 (no size in the theme) keeps the painter's size.
    const int64_t size = style->PropInteger(QStringLiteral("textSize"));
    // Limited before the cast to int: a size of 5000 gives 4096 pixels.
    if (size > 0) font.setPixelSize(int(std::min<int64_t>(size, 4096)));
    g.setFont(font);
}

bool PictureViewerTabItem::Event_PaintBackground(QPainter& g, QSize size) {
    KavioStyleGraphics& sg = StyleGraphics(*this);
    // Two pixels taller than the tab: only the top corners are rounded and
    // the tab stays open towards the picture.
    sg.FillRoundRect(g, 0, 0, size.width(), size.height() + 2, 2, 2);
    // Same rectangle as the fill, so the outline's lower edge falls below the tab: a tab 24 high
    // gets a shape 26 high.
    sg.DrawRoundRect(g, 0, 0, size.width(), size.height() + 2, 2, 2);
    return true;
}

bool PictureViewerTabItem::Event_PaintTitle(QPainter& g, QSize size) {
    SetTextStyle(g);
    DrawLineText(g, Title, size.width());
    return true;
}

bool PictureViewerTabItem::Event_PaintCloseBox(QPainter& g, QSize) {
    const KavioStyleRef style = StyleGraphics(*this).Style();
    const Picture pic = style ? style->PropImg(QStringLiteral("closeboxImg")) : Picture();
    // Without a style or a close box picture nothing is drawn and the answer is false.
    if (!pic) return false;
    // A copy: the style's picture is shared with every other user.
    QImage image = pic->Image().copy();
    TabPainting::MakeWhiteTransparent(image);
    g.drawImage(QPoint(0, 0), image);
    return true;
}

bool PictureViewerTabItem::Event_PaintInfo(QPainter& g, QSize size) {
    // Answers before the painter is touched, so a tab without info text leaves pen and font
    // unchanged.
    if (InfoText.isEmpty()) return false;
    SetTextStyle(g);
    DrawLineText(g, InfoText, size.width());
    return true;
}

} // namespace kavio
