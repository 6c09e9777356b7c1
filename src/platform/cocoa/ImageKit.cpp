/*
 * Wraps Qt widgets as views with plain rectangles, and builds the format and quality controls
 * shown in a save panel or a view. The choice lives in a State shared with the controls' signal
 * handlers, so the user's changes and calls of SelectType or SetQuality end in the same place, and
 * it can be read with or without controls. MakeControls fills new controls from that state, so a
 * choice carries over when they are built again. Widgets are held by QPointer because Qt deletes a
 * child widget along with its parent.
 */
#include "platform/cocoa/ImageKit.h"

#include "platform/cocoa/Panels.h"
#include "platform/imaging/ImageFile.h"
#include "runtime/PlainText.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <algorithm>
#include <cmath>

namespace kavio::CocoaLibMod {

NSView::NSView(const NSRect& frame) : widget_(new QWidget), owns_(true) { setFrame(frame); }

NSView::NSView(QWidget* widget, bool owns) : widget_(widget), owns_(owns) {}

NSView::~NSView() {
    // widget_ turns null when a Qt parent has already deleted the widget, so it is not deleted
    // twice.
    if (owns_ && widget_) delete widget_.data();
}

NSRect NSView::frame() const {
    if (!widget_) return {};
    const QRect g = widget_->geometry();
    return {double(g.x()), double(g.y()), double(g.width()), double(g.height())};
}

void NSView::setFrame(const NSRect& f) {
    if (!widget_) return;
    // Halves round away from zero, 10.5 to 11, so frame() may answer other numbers than were set.
    widget_->setGeometry(int(std::lround(f.x)), int(std::lround(f.y)), int(std::lround(f.width)),
                         int(std::lround(f.height)));
}

std::vector<QWidget*> NSView::subviews() const {
    std::vector<QWidget*> out;
    if (!widget_) return out;
    for (QObject* child : widget_->children()) {
        // children() also lists layouts and other objects that are no widgets, and child windows,
        // which do not lie inside this view.
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow()) out.push_back(w);
    }
    return out;
}

namespace ImageKit {

struct IKSaveOptions::State {
    QStringList types; // what the options offer; empty: nothing
    QString uti;
    double quality = 0.9;
};

const QString& IKSaveOptions::QualityKey() { return OSLib::kCGImageDestinationLossyCompressionQuality; }

IKSaveOptions::IKSaveOptions(const QString& uti) : state_(std::make_shared<State>()) {
    const QStringList writable = OSLib::CGImageDestinationCopyTypeIdentifiers();
    // Otherwise types and uti both stay empty; MakeControls tests the one and imageProperties the
    // other to tell that nothing is offered.
    if (writable.contains(uti)) {
        state_->types = writable;
        state_->uti = uti;
    }
}

IKSaveOptions::~IKSaveOptions() {
    // Controls put into a view belong to that view's widget and go with it; only those made for a
    // panel are deleted here.
    if (ownsView_ && view_) delete view_.data();
}

QString IKSaveOptions::imageUTType() const { return state_->uti; }

DictionaryRef IKSaveOptions::imageProperties() const {
    if (state_->uti.isEmpty()) return nullptr;
    DictionaryRef props = Dictionary::Create();
    if (OSLib::CGImageDestinationTypeIsLossy(state_->uti)) props->SetValue(QualityKey(), state_->quality);
    return props;
}

bool IKSaveOptions::SelectType(const QString& uti) {
    if (!state_->types.contains(uti)) return false;
    // Set first, so the choice holds without controls too. If the combo's index then changes, its
    // handler stores the same type again and shows or hides the quality row.
    state_->uti = uti;
    if (view_) {
        if (auto* combo = view_->findChild<QComboBox*>(QStringLiteral("IKSaveOptionsFormat")))
            combo->setCurrentIndex(combo->findData(uti));
    }
    return true;
}

void IKSaveOptions::SetQuality(double quality) {
    // NaN would pass through clamp unchanged; it and both infinities count as 0.
    state_->quality = std::clamp(std::isfinite(quality) ? quality : 0.0, 0.0, 1.0);
    if (view_) {
        if (auto* slider = view_->findChild<QSlider*>(QStringLiteral("IKSaveOptionsQuality"))) {
            // Unblocked, valueChanged would write the slider's whole percent back over the exact
            // value: 0.123 sets the slider to 12, which would store 0.12.
            const QSignalBlocker block(slider);
            slider->setValue(int(std::lround(state_->quality * 100)));
        }
    }
}

QWidget* IKSaveOptions::MakeControls(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("IKSaveOptionsView"));
    auto* form = new QFormLayout(box);
    if (state_->types.isEmpty()) {
        form->addRow(PlainText::NewLabel(QStringLiteral("No image format for this type."), box));
        box->resize(box->sizeHint());
        return box;
    }
    auto* combo = new QComboBox(box);
    combo->setObjectName(QStringLiteral("IKSaveOptionsFormat"));
    // The identifier rides along as item data; lookups go by it, and the name is only for display.
    for (const QString& uti : state_->types) combo->addItem(OSLib::CGImageDestinationTypeName(uti), uti);
    combo->setCurrentIndex(combo->findData(state_->uti));
    auto* slider = new QSlider(Qt::Horizontal, box);
    slider->setObjectName(QStringLiteral("IKSaveOptionsQuality"));
    slider->setRange(0, 100);
    slider->setValue(int(std::lround(state_->quality * 100)));
    auto* qualityLabel = PlainText::NewLabel(QStringLiteral("Quality:"), box);
    form->addRow(PlainText::NewLabel(QStringLiteral("Format:"), box), combo);
    form->addRow(qualityLabel, slider);
    auto showQuality = [slider, qualityLabel](const QString& uti) {
        const bool lossy = OSLib::CGImageDestinationTypeIsLossy(uti);
        slider->setVisible(lossy);
        qualityLabel->setVisible(lossy);
    };
    // Called by hand once, because the index was set before the handler below is connected.
    showQuality(state_->uti);
    // The handlers capture this copy and not the options object, since controls placed in a view
    // may outlive it.
    std::shared_ptr<State> state = state_;
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [state, combo, showQuality](int) {
        state->uti = combo->currentData().toString();
        showQuality(state->uti);
    });
    QObject::connect(slider, &QSlider::valueChanged, slider, [state](int v) { state->quality = v / 100.0; });
    box->resize(box->sizeHint());
    return box;
}

void IKSaveOptions::addSaveOptionsAccessoryViewToSavePanel(NSSavePanel& panel) {
    if (ownsView_ && view_) delete view_.data();
    view_ = MakeControls(nullptr);
    // The options stay the owner while the panel shows the controls, so they must live as long as
    // the panel uses them.
    ownsView_ = true;
    panel.setAccessoryView(view_);
}

void IKSaveOptions::addSaveOptionsToView(NSView& view) {
    // Leaves before touching anything, so present controls survive a view whose widget is gone.
    if (!view.Widget()) return;
    if (ownsView_ && view_) delete view_.data();
    view_ = MakeControls(view.Widget());
    ownsView_ = false;
    view_->move(0, 0);
    // A child added to a widget already on screen stays hidden until shown explicitly.
    view_->show();
}

} // namespace ImageKit

} // namespace kavio::CocoaLibMod
