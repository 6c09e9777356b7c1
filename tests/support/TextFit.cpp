#include "support/TextFit.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QtMath>
#include <QtGui/QFontMetrics>
#include <QtGui/QGlyphRun>
#include <QtGui/QPaintDevice>
#include <QtGui/QPaintEngine>
#include <QtGui/QRawFont>
#include <QtGui/QTextLayout>
#include <QtGui/QTextDocument>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStyle>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QStyleOptionComboBox>
#include <QtWidgets/QStyleOptionSlider>
#include <QtWidgets/QTextEdit>
#include <climits>
#include <QtWidgets/QPlainTextEdit>

namespace kavio::test {

namespace {

// Shown in the window, inside its area, and not a part of a list or a
// pop-up (those draw their own rows).
bool Seen(QWidget* control, QWidget* window) {
    if (!control->isVisibleTo(window)) return false;
    for (QWidget* up = control->parentWidget(); up && up != window; up = up->parentWidget())
        if (qobject_cast<QAbstractItemView*>(up) || qobject_cast<QComboBox*>(up)) return false;
    const QRect inWindow(control->mapTo(window, QPoint(0, 0)), control->size());
    return inWindow.intersects(window->rect());
}

QString Name(const QWidget* control) {
    const QString name = control->objectName();
    return QString::fromLatin1(control->metaObject()->className()) + (name.isEmpty() ? QString() : u' ' + name);
}

// Where a text's ink lies in its room, and the room it needs. Fonts keep
// space above and below their letters (Japanese fonts much): a line whose
// font box is taller than its control is cut only where letters cross the
// control's edges, so the height needed is that of the ink.
struct TextExtent {
    QSize needs;  // width of the widest line; height the ink needs
    QRect place;  // the ink's rectangle in the room's coordinates
};

TextExtent PlainTextExtent(const QFont& font, const QString& text, const QRect& room, Qt::Alignment align,
                           bool wrap) {
    // Laid out as a label draws it: lines of the fonts each character
    // needs (Japanese in a Latin font falls back to a taller one).
    QTextLayout layout(QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator), font);
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0, widest = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(wrap ? room.width() : 1 << 20);
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    QRectF ink;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> at = run.positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i) ink |= raw.boundingRect(glyphs[i]).translated(at[i]);
    }
    const QSize box(qCeil(widest), qCeil(y));
    const int inkTop = qFloor(ink.top());
    const int inkBottom = qCeil(ink.bottom());
    int boxTop = room.top();
    if (align & Qt::AlignBottom) boxTop = room.bottom() + 1 - box.height();
    else if (align & Qt::AlignVCenter) boxTop = room.top() + (room.height() - box.height()) / 2;
    int x = room.left();
    if (align & Qt::AlignRight) x = room.right() + 1 - box.width();
    else if (align & Qt::AlignHCenter) x = room.left() + (room.width() - box.width()) / 2;
    const QRect place(x, boxTop + inkTop, box.width(), inkBottom - inkTop);
    // The height that keeps the ink inside, placed as the alignment places it.
    int height = inkBottom;
    if (align & Qt::AlignVCenter) height = std::max(2 * inkBottom - box.height(), box.height() - 2 * inkTop);
    return {QSize(box.width(), height), place};
}

// What a control draws, in its parent: a label its text (or picture), any
// other control its whole rectangle.
QRect DrawnPart(QWidget* sibling) {
    // A slider draws its groove and knob, not the whole of its rectangle.
    if (auto* slider = qobject_cast<QSlider*>(sibling)) {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        option.tickPosition = slider->tickPosition();
        option.tickInterval = slider->tickInterval();
        option.upsideDown = slider->invertedAppearance() != (slider->orientation() == Qt::Vertical);
        option.subControls = QStyle::SC_All;
        const QStyle* style = slider->style();
        const QRect drawn = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider) |
                            style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
        return drawn.translated(slider->pos());
    }
    auto* label = qobject_cast<QLabel*>(sibling);
    if (!label) return sibling->geometry();
    if (!label->pixmap().isNull()) return label->geometry();
    if (label->text().isEmpty() || Qt::mightBeRichText(label->text())) return {};
    const TextExtent extent = PlainTextExtent(label->font(), label->text(), label->contentsRect(),
                                              label->alignment(), label->wordWrap());
    return extent.place.intersected(label->rect()).translated(label->pos());
}

// A shown sibling drawn where the control's text is.
QWidget* CoveredBy(QWidget* control, const QRect& textPlace, QWidget* window) {
    QWidget* parent = control->parentWidget();
    if (!parent || textPlace.isEmpty()) return nullptr;
    const QRect inParent = textPlace.translated(control->pos());
    for (QObject* child : parent->children()) {
        auto* sibling = qobject_cast<QWidget*>(child);
        if (!sibling || sibling == control || sibling->isWindow() || !sibling->isVisibleTo(window)) continue;
        if (DrawnPart(sibling).intersects(inParent)) return sibling;
    }
    return nullptr;
}

void Check(QWidget* control, const QString& text, const QRect& room, const TextExtent& extent, QWidget* window,
           QList<TextMiss>& out) {
    // Lines go up to the control's own edges; beyond them they are cut. A
    // point of ink over the top or bottom edge is rounding, not a cut line.
    if (extent.needs.width() > room.width() || extent.needs.height() > control->height() + 1) {
        out.append({Name(control), text, QSize(room.width(), control->height()), extent.needs});
        return;
    }
    if (QWidget* sibling = CoveredBy(control, extent.place, window))
        out.append({Name(control) + QStringLiteral(" under ") + Name(sibling), text, extent.place.size(),
                    extent.place.size()});
}

void CheckLabel(QLabel* label, QWidget* window, QList<TextMiss>& out) {
    const QString text = label->text();
    if (text.isEmpty()) return;
    QRect room = label->contentsRect();
    const int m = label->margin();
    room.adjust(m, m, -m, -m);
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich) {
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        doc.setDocumentMargin(0);
        doc.setHtml(text);
        if (label->wordWrap()) doc.setTextWidth(room.width());
        const QSize needs = doc.size().toSize();
        if (needs.width() > room.width() || needs.height() > label->height())
            out.append({Name(label), text, QSize(room.width(), label->height()), needs});
        return;
    }
    Check(label, text, room,
          PlainTextExtent(label->font(), text, room, label->alignment(), label->wordWrap()), window, out);
}

void CheckButton(QAbstractButton* button, QWidget* window, QList<TextMiss>& out) {
    QString text = button->text();
    if (text.isEmpty()) return;
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = text;
    opt.icon = button->icon();
    opt.iconSize = button->iconSize();
    const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
    const bool box = radio || qobject_cast<QCheckBox*>(button);
    const QStyle::SubElement element = radio ? QStyle::SE_RadioButtonContents
                                       : box ? QStyle::SE_CheckBoxContents
                                             : QStyle::SE_PushButtonContents;
    QRect room = button->style()->subElementRect(element, &opt, button);
    if (!button->icon().isNull()) room.setLeft(room.left() + button->iconSize().width() + 4);
    const Qt::Alignment align = Qt::AlignVCenter | (box ? Qt::AlignLeft : Qt::AlignHCenter);
    // The text is drawn centred on the whole height.
    room.setTop(0);
    room.setHeight(button->height());
    TextExtent extent = PlainTextExtent(button->font(), text, room, align, false);
    // A push button's own text does not run under its neighbours.
    if (!box) extent.place = {};
    Check(button, text, room, extent, window, out);
}

// The rows of a plain list, each on one line beside its icon: a row the
// list would draw with an ellipsis.
void CheckListRows(QListWidget* list, QList<TextMiss>& out) {
    const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* item = list->item(i);
        if (item->isHidden() || item->text().isEmpty()) continue;
        // Rows without a font of their own are drawn in the list's.
        const QFont font = item->data(Qt::FontRole).isValid() ? item->font() : list->font();
        const QFontMetrics fm(font);
        int room = list->viewport()->width() - margin;
        if (!item->icon().isNull()) room -= list->iconSize().width() + margin;
        if (fm.elidedText(item->text(), Qt::ElideRight, room) != item->text()) {
            const QSize needs(qCeil(QFontMetricsF(font).horizontalAdvance(item->text())), fm.height());
            out.append({Name(list) + QStringLiteral(" row"), item->text(), QSize(room, fm.height()), needs});
        }
    }
}

// Every choice of a drop-down list in its closed field, where the one
// chosen is drawn: a choice wider than the field is cut when it is chosen.
void CheckComboRows(QComboBox* combo, QList<TextMiss>& out) {
    if (combo->isEditable()) return;
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = false;
    opt.frame = combo->hasFrame();
    opt.iconSize = combo->iconSize();
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
    const QFontMetricsF fm(combo->font());
    for (int i = 0; i < combo->count(); ++i) {
        // Blanks and tabs at the end draw nothing.
        QString text = combo->itemText(i);
        while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
        if (text.isEmpty()) continue;
        // The label is drawn a point in from each side of the field, after
        // the choice's icon.
        int room = field.width() - 2;
        if (!combo->itemIcon(i).isNull()) room -= combo->iconSize().width() + 4;
        const int needs = qCeil(fm.horizontalAdvance(text));
        if (needs > room)
            out.append({Name(combo) + QStringLiteral(" choice"), text, QSize(room, field.height()),
                        QSize(needs, qCeil(fm.height()))});
    }
}

// A paint device that only records where texts are drawn, in its own
// coordinates: a control that draws its own texts (the rows of a drawn
// list) is painted into it, and a text that reaches past the control's
// edges is cut on the screen.
class TextRecorder : public QPaintDevice {
public:
    struct Drawn {
        QString text;
        QRectF place;
    };
    explicit TextRecorder(QWidget* control) : control_(control), engine_(this) {}
    ~TextRecorder() override = default;
    QPaintEngine* paintEngine() const override { return const_cast<Engine*>(&engine_); }
    const QList<Drawn>& Texts() const { return texts_; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth: return control_->width();
        case PdmHeight: return control_->height();
        case PdmWidthMM: return control_->widthMM();
        case PdmHeightMM: return control_->heightMM();
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX: return control_->logicalDpiX();
        case PdmDpiY: return control_->logicalDpiY();
        case PdmPhysicalDpiX: return control_->physicalDpiX();
        case PdmPhysicalDpiY: return control_->physicalDpiY();
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder* owner) : QPaintEngine(QPaintEngine::AllFeatures), owner_(owner) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        Type type() const override { return QPaintEngine::User; }
        void updateState(const QPaintEngineState& state) override {
            if (state.state() & QPaintEngine::DirtyTransform) transform_ = state.transform();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override {
            const QRectF box(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
            owner_->texts_.append({item.text(), transform_.mapRect(box)});
        }

    private:
        TextRecorder* owner_;
        QTransform transform_;
    };

    QWidget* control_;
    Engine engine_;
    QList<Drawn> texts_;
};

// The program's own controls that draw texts themselves (a list that draws
// its rows): each text drawn must lie inside the control.
bool DrawsItsOwnTexts(QWidget* control) {
    // Qt's own controls: the checks above look at those that show texts.
    if (QByteArray(control->metaObject()->className()).startsWith('Q')) return false;
    return !qobject_cast<QLabel*>(control) && !qobject_cast<QAbstractButton*>(control) &&
           !qobject_cast<QComboBox*>(control) && !qobject_cast<QAbstractItemView*>(control) &&
           !qobject_cast<QLineEdit*>(control) && !qobject_cast<QTextEdit*>(control) &&
           !qobject_cast<QPlainTextEdit*>(control);
}

void CheckDrawnTexts(QWidget* control, QList<TextMiss>& out) {
    TextRecorder recorder(control);
    control->render(&recorder, QPoint(), QRegion(), QWidget::RenderFlags());
    const QRectF inside = QRectF(control->rect()).adjusted(-1, -1, 1, 1);
    for (const TextRecorder::Drawn& drawn : recorder.Texts()) {
        if (drawn.text.trimmed().isEmpty() || inside.contains(drawn.place)) continue;
        // Drawn wholly outside: not on the screen at all (a row below the
        // last one shown), not a cut text.
        if (!inside.intersects(drawn.place)) continue;
        const QRectF shown = drawn.place.intersected(inside);
        out.append({Name(control) + QStringLiteral(" drawn text"), drawn.text, shown.size().toSize(),
                    drawn.place.size().toSize()});
    }
}

} // namespace

QList<TextMiss> TextsThatDoNotFit(QWidget* window) {
    QList<TextMiss> out;
    for (QLabel* label : window->findChildren<QLabel*>())
        if (Seen(label, window) && label->pixmap().isNull()) CheckLabel(label, window, out);
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        const bool checked = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button) ||
                             qobject_cast<QPushButton*>(button);
        if (checked && Seen(button, window)) CheckButton(button, window, out);
    }
    for (QListWidget* list : window->findChildren<QListWidget*>())
        if (Seen(list, window) && list->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) CheckListRows(list, out);
    for (QComboBox* combo : window->findChildren<QComboBox*>())
        if (Seen(combo, window)) CheckComboRows(combo, out);
    for (QWidget* control : window->findChildren<QWidget*>())
        if (Seen(control, window) && DrawsItsOwnTexts(control)) CheckDrawnTexts(control, out);
    return out;
}

QString Describe(const QString& window, const QList<TextMiss>& misses) {
    QString out;
    for (const TextMiss& m : misses) {
        out += QStringLiteral("%1: %2 \"%3\" has %4x%5, needs %6x%7\n")
                   .arg(window, m.control, QString(m.text).replace(QLatin1Char('\n'), QStringLiteral("\\n")))
                   .arg(m.has.width())
                   .arg(m.has.height())
                   .arg(m.needs.width())
                   .arg(m.needs.height());
    }
    return out;
}

} // namespace kavio::test
