// Colours, numbers, and the save panel and alert behind their seams.
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "messages/MC.h"
#include "platform/cocoa/NSColor.h"
#include "platform/cocoa/Panels.h"
#include "platform/cocoa/ZbCocoaUtil.h"
#include "support/AnswerChooser.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>

#include <gtest/gtest.h>
#include <limits>

using namespace kavio;
using namespace kavio::CocoaLibMod;

// Components are kept as given, and limits apply only on conversion. Going to a runtime colour
// always yields an opaque one, in both directions.
TEST(CocoaValuesTest, Colours) {
    // The runtime colour's alpha is not used: the result is opaque.
    const NSColor orange = NSColor::ColorWithZbColor(Color{0xFF, 0x80, 0x00, 0x10});
    EXPECT_DOUBLE_EQ(orange.redComponent(), 1.0);
    // Components are floats: 0x80 is 128, and 128 / 255 is rounded to float before it is widened,
    // so the expected value takes the same way.
    EXPECT_DOUBLE_EQ(orange.greenComponent(), double(float(128.0 / 255.0)));
    EXPECT_DOUBLE_EQ(orange.blueComponent(), 0.0);
    EXPECT_DOUBLE_EQ(orange.alphaComponent(), 1.0);
    EXPECT_EQ(NSColor::clearColor().ToQColor().alpha(), 0);
    const QColor halfRed = NSColor::colorWithRedGreenBlueAlpha(1, 0, 0, 0.5f).ToQColor();
    EXPECT_EQ(halfRed.red(), 255);
    // QColor keeps alpha as a 16-bit integer, so 0.5 comes back only nearly.
    EXPECT_NEAR(halfRed.alphaF(), 0.5, 1e-3);
    // Out-of-range components are limited only when Qt needs a colour.
    EXPECT_DOUBLE_EQ(NSColor::colorWithRedGreenBlue(1.5f, -1, 0).redComponent(), 1.5);
    EXPECT_EQ(NSColor::colorWithRedGreenBlue(1.5f, -1, 0).ToQColor(), QColor(255, 0, 0));

    struct Case {
        float r, g, b;
        Color expected;
    };
    // 0.5 * 255 is 127.5 and gives 127. In the last row 2.0 is capped at 255, while -0.5 and the
    // NaN both become 0.
    const Case cases[] = {
        {1.0f, 0.5f, 0.0f, Color{255, 127, 0, 255}}, // truncated, not rounded
        {0.0f, 0.0f, 0.0f, Color{0, 0, 0, 255}},
        {2.0f, -0.5f, std::numeric_limits<float>::quiet_NaN(), Color{255, 0, 0, 255}},
    };
    // Alpha is 0.3 in every case, yet each expected colour has 255: the conversion drops it.
    for (const Case& c : cases)
        EXPECT_EQ(ZbCocoaUtil::NSColorToColor(NSColor::colorWithRedGreenBlueAlpha(c.r, c.g, c.b, 0.3f)), c.expected);
    EXPECT_EQ(ZbCocoaUtil::NSColorToColor(NSColor()), (Color{0, 0, 0, 255}));
}

TEST(CocoaValuesTest, Numbers) {
    EXPECT_EQ(NSNumber::numberWithLong(5).Description(), QStringLiteral("5"));
    EXPECT_EQ(NSNumber::numberWithDouble(2.5).Description(), QStringLiteral("2.5"));
    EXPECT_TRUE(NSNumber::numberWithLong(5).IsInteger());
    // 0.1f widened to double is not the double 0.1, so the expected value is widened from float as
    // well.
    EXPECT_DOUBLE_EQ(NSNumber::numberWithFloat(0.1f).doubleValue(), double(0.1f));
    // Cut toward zero: -2.9 gives -2, not -3.
    EXPECT_EQ(NSNumber::numberWithDouble(-2.9).longValue(), -2);
    // 1e300 is far beyond 64 bits, where a plain C++ cast is undefined; the largest value is
    // expected instead.
    EXPECT_EQ(NSNumber::numberWithDouble(1e300).longValue(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(NSString::stringWithString(QStringLiteral("abc")).ZbString(), QStringLiteral("abc"));
}

TEST(CocoaValuesTest, SavePanelAsksThroughItsRunner) {
    QString offered;
    std::optional<QString> answer = QStringLiteral("/tmp/out dir/picture.png");
    // The runner takes the place of the dialog: it gets the suggested name and returns a path, or
    // nothing for a cancel. It holds offered and answer by reference, so changing answer later
    // changes what the next panel gets.
    NSSavePanel::SetRunner([&](const QString& name) {
        offered = name;
        return answer;
    });
    NSSavePanel panel = NSSavePanel::savePanel();
    EXPECT_FALSE(panel.URL());
    panel.setNameFieldStringValue(QStringLiteral("untitled.png"));
    EXPECT_EQ(panel.runModal(), NSSavePanel::kModalResponseOK);
    EXPECT_EQ(offered, QStringLiteral("untitled.png"));
    ASSERT_TRUE(panel.URL());
    // The path is turned into a file URL, with its blank encoded as %20.
    EXPECT_EQ(panel.URL()->absoluteString(), QStringLiteral("file:///tmp/out%20dir/picture.png"));
    // The name field follows the choice: it held untitled.png before the run and now has the last
    // part of the chosen path.
    EXPECT_EQ(panel.nameFieldStringValue(), QStringLiteral("picture.png"));

    answer.reset();
    NSSavePanel cancelled = NSSavePanel::savePanel();
    EXPECT_EQ(cancelled.runModal(), NSSavePanel::kModalResponseCancel);
    EXPECT_FALSE(cancelled.URL());
    // The runner refers to locals of this test, so it must be gone before they are. It also leaves
    // the next test with the program's own chooser.
    NSSavePanel::SetRunner(nullptr);
}

// Without a runner the panel is the program's own chooser (its folders
// listed on a worker), the controls lent to it shown inside and handed back
// to their owner, hidden, when it closes; the name typed there is the answer.
TEST(CocoaValuesTest, SavePanelIsTheProgramsOwnChooserWithItsControls) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QWidget owner;
    // The owner is the widget the controls must return to, so their parent is checked after each
    // run.
    auto* options = new QWidget(&owner);
    NSSavePanel panel = NSSavePanel::savePanel();
    panel.setNameFieldStringValue(QStringLiteral("untitled.png"));
    panel.setAccessoryView(options);
    QString suggested;
    bool inside = false;
    // The answer is set up before runModal, which does not return until the dialog is closed. The
    // callback returns false while it has not answered yet and true once it has.
    test::AnswerNextChooser([&](QDialog& d) {
        auto* list = d.findChild<QListWidget*>(QStringLiteral("entries"));
        // A first entry that is disabled is the placeholder shown while the folder is still being
        // read.
        if (list->count() > 0 && !(list->item(0)->flags() & Qt::ItemIsEnabled)) return false; // "Loading..."
        auto* name = d.findChild<QLineEdit*>(QStringLiteral("name"));
        // What the dialog offers has to be noted now, as the field is overwritten below. The same
        // goes for the controls' parent, which is the dialog only while it is open.
        suggested = name->text();
        inside = options->parentWidget() == &d && options->isVisibleTo(&d);
        // A full path typed as the name decides the folder too, whichever one is listed.
        name->setText(dir.path() + QStringLiteral("/picture.png"));
        name->setFocus();
        d.accept();
        return true;
    });
    EXPECT_EQ(panel.runModal(), NSSavePanel::kModalResponseOK);
    EXPECT_EQ(suggested, QStringLiteral("untitled.png"));
    EXPECT_TRUE(inside) << "the controls are shown in the chooser";
    EXPECT_EQ(options->parentWidget(), &owner);
    EXPECT_TRUE(options->isHidden());
    ASSERT_TRUE(panel.URL());
    EXPECT_EQ(panel.nameFieldStringValue(), QStringLiteral("picture.png"));

    test::AnswerNextChooser([](QDialog& d) {
        d.reject();
        return true;
    });
    NSSavePanel cancelled = NSSavePanel::savePanel();
    cancelled.setAccessoryView(options);
    EXPECT_EQ(cancelled.runModal(), NSSavePanel::kModalResponseCancel);
    EXPECT_FALSE(cancelled.URL());
    // A cancelled panel hands the controls back just like an accepted one.
    EXPECT_EQ(options->parentWidget(), &owner);
}

TEST(CocoaValuesTest, AlertAnswersByButton) {
    auto prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope(prompter);
    // The answers are used up in this order, one for each runModal below. The names cross over:
    // the Cancel button gives kAlertAlternateReturn, and the Alternate button gives
    // kAlertOtherReturn. No button at all gives the error value.
    prompter->AnswerMessage(MessageButton::Action);
    prompter->AnswerMessage(MessageButton::Cancel);
    prompter->AnswerMessage(MessageButton::Alternate);
    prompter->AnswerMessage(MessageButton::None);

    // The labels come in the order default, alternate, other, with the explanation last. The
    // second label therefore ends up on the cancel button and the third on the alternate one, as
    // checked below.
    NSAlert alert(QStringLiteral("Save?"), QStringLiteral("Save"), QStringLiteral("Don't"), QStringLiteral("Later"),
                  QStringLiteral("100% sure?"));
    EXPECT_EQ(alert.runModal(), NSAlert::kAlertDefaultReturn);
    EXPECT_EQ(alert.runModal(), NSAlert::kAlertAlternateReturn);
    EXPECT_EQ(alert.runModal(), NSAlert::kAlertOtherReturn);
    EXPECT_EQ(alert.runModal(), NSAlert::kAlertErrorReturn);
    const auto asked = prompter->Messages();
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].message, QStringLiteral("Save?"));
    EXPECT_EQ(asked[0].explanation, QStringLiteral("100% sure?")); // shown as it is
    EXPECT_EQ(asked[0].action, QStringLiteral("Save"));
    EXPECT_EQ(asked[0].cancel, QStringLiteral("Don't"));
    EXPECT_EQ(asked[0].alternate, QStringLiteral("Later"));

    prompter->AnswerMessage(MessageButton::Action);
    // An empty default label is replaced by the standard OK text, while an empty second label
    // stays empty.
    NSAlert plain(QStringLiteral("Done"), QString(), QString(), QString(), QString());
    EXPECT_EQ(plain.runModal(), NSAlert::kAlertDefaultReturn);
    EXPECT_EQ(prompter->Messages().back().action, MC::OK());
    EXPECT_TRUE(prompter->Messages().back().cancel.isEmpty());
}
