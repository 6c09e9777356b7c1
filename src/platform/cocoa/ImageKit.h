// Image save options and plain views: what a save panel or an alert shows
// below its own controls so that the user picks the format a picture is
// written in (and, for JPEG, its quality).
//
// IKSaveOptions offer the formats the image writer has
// (OSLib::CGImageDestinationCopyTypeIdentifiers), starting with the type they
// were made for. Options made for an empty identifier or one that cannot be
// written offer nothing: they hold no type and no properties.
//
// Main thread only (the options' controls are widgets).
#pragma once

#include "runtime/Variant.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>
#include <memory>
#include <vector>

namespace kavio::CocoaLibMod {

class NSSavePanel;

// A rectangle: origin and size, in points from the top left corner of the
// enclosing view.
struct NSRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const NSRect&, const NSRect&) = default;
};

// A plain view. One made from a frame owns its widget and deletes it with
// the wrapper (its subviews with it); one made on an existing widget leaves
// that widget alone unless told to own it.
class NSView {
public:
    explicit NSView(const NSRect& frame);
    NSView(QWidget* widget, bool owns);
    ~NSView();
    NSView(const NSView&) = delete;
    NSView& operator=(const NSView&) = delete;

    NSRect frame() const;
    void setFrame(const NSRect& frame);
    // The direct child widgets, in the order they were added; a deleted
    // child is not listed.
    std::vector<QWidget*> subviews() const;
    QWidget* Widget() const { return widget_.data(); }

private:
    QPointer<QWidget> widget_;
    bool owns_ = false;
};

namespace ImageKit {

class IKSaveOptions {
public:
    // The key of the JPEG quality among the image properties (0 to 1).
    static const QString& QualityKey();

    // Options for a type identifier, with no image properties set; the
    // quality starts at 0.9.
    explicit IKSaveOptions(const QString& uti);
    ~IKSaveOptions();
    IKSaveOptions(const IKSaveOptions&) = delete;
    IKSaveOptions& operator=(const IKSaveOptions&) = delete;

    // The chosen type now; empty for options that offer nothing.
    QString imageUTType() const;
    // The properties of the chosen type now: the quality for a lossy type,
    // none for the others; null for options that offer nothing.
    DictionaryRef imageProperties() const;

    // Gives the panel the options' controls, shown below its own.
    void addSaveOptionsAccessoryViewToSavePanel(NSSavePanel& panel);
    // Puts the options' controls into the view, at its top left corner, at
    // their preferred size.
    void addSaveOptionsToView(NSView& view);

    // What the controls do: choose a type the options offer (false and no
    // change for another), set the quality (limited to 0-1).
    bool SelectType(const QString& uti);
    void SetQuality(double quality);
    // The options' controls; null until added to a panel or view.
    QWidget* Controls() const { return view_.data(); }

private:
    struct State;
    QWidget* MakeControls(QWidget* parent);

    std::shared_ptr<State> state_;
    QPointer<QWidget> view_;
    bool ownsView_ = false;
};

} // namespace ImageKit

} // namespace kavio::CocoaLibMod
