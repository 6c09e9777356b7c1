/*
 * Exercises the save options that tie an image type to its writer properties and to a set of
 * controls. Each test builds its own options object, since the chosen type and quality live in it.
 * One test reads that state straight after construction. Another places the controls in a save
 * panel, moves them and reads the outcome from the options, then goes the opposite way and expects
 * the controls to follow. The last places the controls in a plain view and lets the options go
 * first.
 */
#include "platform/cocoa/ImageKit.h"
#include "platform/cocoa/Panels.h"
#include "platform/imaging/ImageFile.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QSlider>
#include <gtest/gtest.h>

using namespace kavio;
using namespace kavio::CocoaLibMod;
using kavio::CocoaLibMod::ImageKit::IKSaveOptions;

namespace {

TEST(IKSaveOptionsTest, TypesOfferedAndTheirProperties) {
    struct Case {
        const char* uti;
        const char* held; // the type the options hold; "" none
        bool hasQuality;
    };
    const Case cases[] = {
        {"public.jpeg", "public.jpeg", true},
        {"public.png", "public.png", false},
        {"public.tiff", "public.tiff", false},
        {"com.microsoft.bmp", "com.microsoft.bmp", false},
        // Types the writer cannot write and names of no type offer nothing.
        {"com.adobe.pdf", "", false},
        {"com.adobe.photoshop-image", "", false},
        {"public.nothing", "", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uti);
        IKSaveOptions options(QString::fromLatin1(c.uti));
        EXPECT_EQ(options.imageUTType(), QString::fromLatin1(c.held));
        const DictionaryRef props = options.imageProperties();
        // Without a held type there is no properties object at all, so the loop moves on before
        // anything reads through it. PNG differs: its object exists but lacks the quality key.
        if (*c.held == '\0') {
            EXPECT_FALSE(props);
            continue;
        }
        ASSERT_TRUE(props);
        EXPECT_EQ(props->HasKey(IKSaveOptions::QualityKey()), c.hasQuality);
        if (c.hasQuality) {
            // 0.9 is the quality in force before anyone touches the slider.
            EXPECT_DOUBLE_EQ(props->Value(IKSaveOptions::QualityKey()).DoubleValue(), 0.9);
        }
    }
}

// The user's choice in the controls is what the options hold afterwards.
TEST(IKSaveOptionsTest, ControlsChangeTypeAndQuality) {
    NSSavePanel panel = NSSavePanel::savePanel();
    IKSaveOptions options(QStringLiteral("public.jpeg"));
    options.addSaveOptionsAccessoryViewToSavePanel(panel);
    ASSERT_EQ(panel.accessoryView(), options.Controls());
    // The controls are looked up by object name, so these names must stay as they are on the
    // widgets.
    auto* format = panel.accessoryView()->findChild<QComboBox*>(QStringLiteral("IKSaveOptionsFormat"));
    auto* quality = panel.accessoryView()->findChild<QSlider*>(QStringLiteral("IKSaveOptionsQuality"));
    ASSERT_TRUE(format && quality);
    EXPECT_EQ(format->currentText(), QStringLiteral("JPEG"));
    EXPECT_FALSE(quality->isHidden());

    // The slider counts hundredths: 35 reads back as 0.35.
    quality->setValue(35);
    EXPECT_DOUBLE_EQ(options.imageProperties()->Value(IKSaveOptions::QualityKey()).DoubleValue(), 0.35);

    format->setCurrentIndex(format->findText(QStringLiteral("PNG")));
    EXPECT_EQ(options.imageUTType(), QStringLiteral("public.png"));
    // PNG leaves an empty dictionary, not a null one, so the 0.35 chosen for JPEG does not leak
    // into it.
    EXPECT_EQ(options.imageProperties()->Count(), 0);
    EXPECT_TRUE(quality->isHidden());

    EXPECT_FALSE(options.SelectType(QStringLiteral("com.adobe.pdf")));
    EXPECT_EQ(options.imageUTType(), QStringLiteral("public.png"));
    EXPECT_TRUE(options.SelectType(QStringLiteral("public.jpeg")));
    EXPECT_EQ(format->currentText(), QStringLiteral("JPEG"));
    // A quality above 1 is limited: 7 ends at the slider's 100, not at 700.
    options.SetQuality(7);
    EXPECT_EQ(quality->value(), 100);
}

TEST(IKSaveOptionsTest, OptionsInAViewSizeTheView) {
    NSView view(NSRect{0, 0, 400, 180});
    EXPECT_EQ(view.frame(), (NSRect{0, 0, 400, 180}));
    EXPECT_TRUE(view.subviews().empty());
    {
        IKSaveOptions options(QStringLiteral("public.jpeg"));
        options.addSaveOptionsToView(view);
        ASSERT_EQ(view.subviews().size(), 1u);
        QWidget* controls = view.subviews().front();
        EXPECT_EQ(controls, options.Controls());
        NSView first(controls, false);
        EXPECT_EQ(first.frame().x, 0);
        EXPECT_GT(first.frame().width, 0);
        // The view starts at 400 by 180 and takes over the frame of the controls, which is how a
        // caller fits a view to them.
        view.setFrame(first.frame());
        EXPECT_EQ(view.frame(), first.frame());
    }
    // The view owns the controls: they outlive the options.
    EXPECT_EQ(view.subviews().size(), 1u);
}

} // namespace
