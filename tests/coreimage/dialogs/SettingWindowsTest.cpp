// What every setting window shares: how it opens, what its first update
// sets, the filters it leaves alone, the ways out of its modal run, the
// preview switch and the tab order.
#include "DialogFixtures.h"

#include "../filters/FilterFixtures.h"
#include "../filters/edit/EditFixtures.h"
#include "coreimage/dialogs/RegisterCoreImageDialogs.h"
#include "coreimage/dialogs/WinCICHueAdjust.h"
#include "coreimage/dialogs/WinCIGammaAdjust.h"
#include "coreimage/dialogs/WinCustomCIHSVAdjust.h"
#include "coreimage/filters/ColorFilters.h"
#include "coreimage/filters/GeometryFilters.h"
#include "coreimage/filters/ZbCICustom.h"
#include "support/Pixels.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <gtest/gtest.h>

namespace kavio {
namespace {

using ZbCoreImage::ZbCIFilterRef;

// No close button, and no minimise button: a minimised modal dialog would
// hold the program out of sight.
TEST(CoreImageSettingWindows, OpenAtTheirInitialValuesInAFixedWindowWithoutCloseButton) {
    for (const test::WindowRow& row : test::Windows()) {
        SCOPED_TRACE(row.name);
        const auto dialog = row.make();
        EXPECT_STREQ(dialog->metaObject()->className(), (QByteArray("kavio::") + row.name).constData());
        EXPECT_EQ(dialog->size(), QSize(365, row.height));
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
        EXPECT_EQ(dialog->windowTitle(), row.title(QString()));
        EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_TRUE(dialog->CBPreview()->isChecked());
        for (const auto& [label, text] : row.initialTexts) {
            ASSERT_NE(dialog->Label(label), nullptr) << label;
            EXPECT_EQ(dialog->Label(label)->text(), QString::fromLatin1(text)) << label;
        }
        // Every control lies inside the window, but the colour controls'
        // saturation row, which lies beyond its right edge.
        const bool colorControls = qstrcmp(row.name, "WinCIColorControls") == 0;
        for (QWidget* w : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (colorControls && QStringList({"Label1", "SlSat", "LbSat"}).contains(w->objectName())) continue;
            EXPECT_TRUE(dialog->rect().contains(w->geometry())) << w->objectName().toStdString();
        }
        // KAVIO_SHOT=<folder>: each window as shown, to look at.
        if (qEnvironmentVariableIsSet("KAVIO_SHOT")) {
            dialog->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
            dialog->grab().save(qEnvironmentVariable("KAVIO_SHOT") + "/" + row.name + ".png");
        }
    }
}

TEST(CoreImageSettingWindows, FirstUpdateSetsTheInputsInTheirOrder) {
    for (const test::WindowRow& row : test::Windows()) {
        SCOPED_TRACE(row.name);
        const auto dialog = row.make();
        const ZbCIFilterRef filter = row.filter();
        test::RaiseUpdate(*dialog, filter);
        EXPECT_EQ(test::InputsSet(filter), row.setterOrder);
    }
}

TEST(CoreImageSettingWindows, FiltersOfOtherClassesAndNothingAreLeftAlone) {
    for (const test::WindowRow& row : test::Windows()) {
        SCOPED_TRACE(row.name);
        const auto dialog = row.make();
        std::vector<ZbCIFilterRef> others{nullptr, std::make_shared<ZbCIAffineTransform>(),
                                          std::make_shared<ZbCICustom>()};
        for (const test::WindowRow& other : test::Windows())
            if (&other != &row) others.push_back(other.filter());
        for (const ZbCIFilterRef& f : others) {
            const QByteArray before = f ? f->Archive() : QByteArray();
            test::RaiseUpdate(*dialog, f);
            if (!f) continue;
            SCOPED_TRACE(f->FullTypeName().toStdString());
            EXPECT_EQ(f->Archive(), before);
            EXPECT_TRUE(test::InputsSet(f).isEmpty());
        }
    }
}

// Without any picture there is no preview at all: what OK answers comes from
// OK itself writing the sliders into the filter.
TEST(CoreImageSettingWindows, ReturnAndOkAnswerTheSlidersEscapeCancelAndCloseAnswerNothing) {
    struct Way {
        const char* what;
        std::function<void(CIDialogFrame&)> leave;
        bool answered;
    };
    auto focused = [](CIDialogFrame& d) -> QWidget* {
        QWidget* w = QApplication::focusWidget();
        return w ? w : &d;
    };
    const Way ways[] = {
        {"Return", [&](CIDialogFrame& d) { QTest::keyClick(focused(d), Qt::Key_Return); }, true},
        {"Escape", [&](CIDialogFrame& d) { QTest::keyClick(focused(d), Qt::Key_Escape); }, false},
        {"Cancel", [](CIDialogFrame& d) { d.CancelButton()->click(); }, false},
        {"window manager's close", [](CIDialogFrame& d) { d.close(); }, false},
    };
    for (const test::WindowRow& row : test::Windows())
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(row.name) + " " + way.what);
            const auto dialog = row.make();
            const ZbCIFilterRef filter = row.filter();
            test::WhenModal(way.leave);
            const auto applier = dialog->ShowModalWithFilter(filter, nullptr, nullptr, nullptr, false);
            EXPECT_EQ(applier != nullptr, way.answered);
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(test::InputsSet(filter), way.answered ? row.setterOrder : QStringList());
        }
}

// The preview switched off: moves change only their labels; ticking it
// renders once with every slider; OK gives the filter what is shown.
TEST(CoreImageSettingWindows, PreviewSwitchedOffThenOnThenOk) {
    auto filter = std::make_shared<ZbCIGammaAdjust>();
    WinCIGammaAdjust dialog;
    int renders = 0;
    struct Seen {
        int renders;
        QString text;
        double power;
    };
    std::vector<Seen> seen;
    auto note = [&] { seen.push_back({renders, dialog.LbPow()->text(), test::Recorded(*filter, "inputPower")}); };
    // The previews are rendered off the main thread: each step waits for
    // what it asked to be shown.
    test::WhenModal([&](CIDialogFrame&) {
        test::WaitForPreview(dialog);
        note();                          // opened: one render at 0.75
        dialog.CBPreview()->click();     // off
        dialog.SlPow()->setValue(150);
        test::HandleWaitingEvents();
        test::WaitForPreview(dialog);
        note();                          // label only
        dialog.CBPreview()->click();     // on: one render at 1.5
        test::HandleWaitingEvents();
        test::WaitForPreview(dialog);
        note();
        dialog.CBPreview()->click();     // off: nothing
        dialog.SlPow()->setValue(200);
        test::HandleWaitingEvents();
        test::WaitForPreview(dialog);
        note();
        dialog.PushButton1()->click();
    });
    const auto applier = dialog.ShowModalWithFilter(filter, test::NoisyPicture(40, 30, 3),
                                                    test::SolidPicture(40, 30, Qt::white), [&] { ++renders; }, false);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].renders, 1);
    EXPECT_EQ(seen[0].power, 0.75);
    EXPECT_EQ(seen[1].renders, 1);
    EXPECT_EQ(seen[1].text, "1.50");
    EXPECT_EQ(seen[1].power, 0.75);
    EXPECT_EQ(seen[2].renders, 2);
    EXPECT_EQ(seen[2].power, 1.5);
    EXPECT_EQ(seen[3].renders, 2);
    EXPECT_EQ(seen[3].text, "2.00");
    EXPECT_EQ(seen[3].power, 1.5);
    ASSERT_NE(applier, nullptr);
    EXPECT_EQ(renders, 2) << "OK writes the filter without rendering";
    EXPECT_EQ(test::Recorded(*filter, "inputPower"), 2.0);
}

// Steps that come faster than the renders (here: all before the event loop
// runs again, or during a render) make one render with the latest values;
// the labels follow each step at once.
TEST(CoreImageSettingWindows, StepsWaitingForARenderMakeOneRenderWithTheLatestValues) {
    auto filter = std::make_shared<ZbCIGammaAdjust>();
    WinCIGammaAdjust dialog;
    std::vector<double> rendered; // the power of each render
    QStringList labels;
    bool duringRender = false;
    auto onRender = [&] {
        rendered.push_back(test::Recorded(*filter, "inputPower"));
        if (!duringRender) return;
        duringRender = false;
        // The user goes on while this render runs.
        dialog.SlPow()->setValue(120);
        dialog.SlPow()->setValue(130);
    };
    // The renders run off the main thread: the opening one is waited for
    // before the steps, and each render the steps ask for after them.
    test::WhenModal([&](CIDialogFrame&) {
        test::WaitForPreview(dialog);
        for (int v : {80, 90, 100, 110}) {
            dialog.SlPow()->setValue(v);
            labels << dialog.LbPow()->text();
        }
        duringRender = true;
        test::HandleWaitingEvents(); // one render at 1.10, which sees two more steps
        test::WaitForPreview(dialog);
        test::HandleWaitingEvents(); // one render at 1.30
        test::WaitForPreview(dialog);
        test::HandleWaitingEvents(); // nothing more
        dialog.PushButton2()->click();
    });
    dialog.ShowModalWithFilter(filter, test::NoisyPicture(30, 20, 5), test::SolidPicture(30, 20, Qt::white), onRender,
                               false);
    EXPECT_EQ(labels, QStringList({"0.80", "0.90", "1.00", "1.10"}));
    EXPECT_EQ(rendered, std::vector<double>({0.75, double(1.1f), double(1.3f)}));
}

TEST(CoreImageSettingWindows, EveryRequestGetsAFreshWindowAtTheInitialValues) {
    RegisterCoreImageDialogs();
    const ZbCIFilterRef filter = std::make_shared<ZbCIGammaAdjust>();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const auto dialog = ZbCoreImageSettingDialog::NewDialogForFilter(filter);
        auto* gamma = qobject_cast<WinCIGammaAdjust*>(dialog.get());
        ASSERT_NE(gamma, nullptr);
        EXPECT_EQ(gamma->SlPow()->value(), 75);
        EXPECT_EQ(gamma->LbPow()->text(), "0.75");
        test::WhenModal([](CIDialogFrame& d) {
            d.Slider("SlPow")->setValue(222);
            d.PushButton1()->click();
        });
        EXPECT_NE(dialog->ShowModalWithFilter(filter, nullptr, nullptr, nullptr, false), nullptr);
        EXPECT_EQ(test::Recorded(*filter, "inputPower"), double(2.22f));
    }
}

// The names of the controls that take the focus, in the order Tab visits
// them from the first.
QStringList FocusOrder(CIDialogFrame& dialog, const char* first) {
    QStringList names;
    QWidget* start = dialog.findChild<QWidget*>(QLatin1String(first));
    QWidget* w = start;
    do {
        if (w->parentWidget() == &dialog && (w->focusPolicy() & Qt::TabFocus)) names << w->objectName();
        w = w->nextInFocusChain();
    } while (w && w != start && names.size() < 20);
    return names;
}

TEST(CoreImageSettingWindows, TabOrderFollowsTheTabIndexesNotThePlaces) {
    WinCICHueAdjust hue;
    EXPECT_EQ(FocusOrder(hue, "SlHue"), QStringList({"SlHue", "PushButton1", "PushButton2", "CBPreview"}));
    WinCustomCIHSVAdjust hsv;
    EXPECT_EQ(FocusOrder(hsv, "SlSat"),
              QStringList({"SlSat", "SlBri", "SlHue", "CBPreview", "PushButton1", "PushButton2"}));
}

} // namespace
} // namespace kavio
