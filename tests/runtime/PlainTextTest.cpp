// Outside text shown as written: labels, tool tips and window titles with
// names that Qt would read as markup, or as the place of a window's
// unsaved-changes mark.
#include "runtime/PlainText.h"

#include "support/HostileText.h"
#include "support/TestSupport.h"

#include <QtCore/QTimer>
#include <QtGui/QTextDocument>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QToolTip>
#include <gtest/gtest.h>

namespace kavio {
namespace {

TEST(PlainText, ALabelShowsOutsideTextAsWrittenAndOpensNothing) {
    test::HostileText hostile;
    for (const test::HostileText::Case& c : hostile.Cases()) {
        SCOPED_TRACE(c.label);
        QWidget window;
        window.resize(420, 200);
        QLabel* made = PlainText::NewLabel(c.text, &window);
        made->setGeometry(0, 0, 420, 100);
        // A label set up to open links, as Qt's message box makes its own.
        auto* linking = new QLabel(&window);
        linking->setOpenExternalLinks(true);
        linking->setTextInteractionFlags(Qt::TextBrowserInteraction);
        PlainText::Label(linking)->setText(c.text);
        linking->setGeometry(0, 100, 420, 100);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(made->text(), c.text);
        EXPECT_EQ(linking->text(), c.text);
        EXPECT_FALSE(hostile.MarkDrawn(&window));
        hostile.ClickEverywhere(&window);
    }
    EXPECT_TRUE(hostile.Opened().isEmpty());
}

// Qt's own boxes show a name as written too, once the program keeps every
// box plain: its file dialog asks whether a name it was given may be
// replaced.
TEST(PlainText, QtsOwnQuestionAboutANameShowsItAsWritten) {
    PlainText::KeepMessageBoxesPlain();
    test::HostileText hostile;
    const QString name = hostile.PictureName();
    ASSERT_TRUE(test::WriteAll(hostile.Folder() + QLatin1Char('/') + name));
    QFileDialog dialog(nullptr, QStringLiteral("Save"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDirectory(hostile.Folder());
    dialog.selectFile(name);
    dialog.show();
    QStringList shown;
    bool asked = false, drawn = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        answer.stop();
        asked = true;
        for (QLabel* label : box->findChildren<QLabel*>())
            if (!label->text().isEmpty() && label->textFormat() != Qt::PlainText) shown << label->text();
        drawn = hostile.MarkDrawn(box);
        hostile.ClickEverywhere(box);
        box->reject();
    });
    answer.start(5);
    static_cast<QDialog&>(dialog).accept(); // as its Save button does
    EXPECT_TRUE(asked);
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
    EXPECT_FALSE(drawn);
    EXPECT_TRUE(hostile.Opened().isEmpty());
}

// A tip that Qt would take for markup is escaped inside markup of the
// program's own, which shows every character, spaces and breaks included;
// any other tip is left as it is.
TEST(PlainText, ATipShowsOutsideTextAsWritten) {
    test::HostileText hostile;
    QList<test::HostileText::Case> cases = hostile.Cases();
    cases.append({"a name with two spaces and a break", QStringLiteral("<b>a  b\nc</b>.jpg")});
    for (const test::HostileText::Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString tip = PlainText::ToolTip(c.text);
        ASSERT_TRUE(Qt::mightBeRichText(tip));
        QTextDocument shown;
        shown.setHtml(tip);
        EXPECT_EQ(shown.toPlainText(), c.text);
    }
    for (const QString& plain : {QStringLiteral("photo 1.jpg"), QStringLiteral("a < b.jpg"), QStringLiteral("")})
        EXPECT_EQ(PlainText::ToolTip(plain), plain);

    // Shown, the tip draws no picture the name points at.
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QToolTip::showText(window.mapToGlobal(QPoint(10, 10)), PlainText::ToolTip(hostile.PictureName()), &window);
    QWidget* tipWindow = nullptr;
    ASSERT_TRUE(test::WaitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible()) tipWindow = w;
        return tipWindow != nullptr;
    }));
    EXPECT_FALSE(hostile.MarkDrawn(tipWindow));
    QToolTip::hideText();
}

TEST(PlainText, AWindowTitleShowsItsPlaceholderAsWritten) {
    for (const QString& name : {QStringLiteral("draft[*].jpg"), QStringLiteral("[*][*] x [*]"), QStringLiteral("a.jpg")}) {
        QWidget window;
        window.setWindowTitle(PlainText::WindowTitle(name));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(window.windowHandle()->title(), name);
        window.setWindowModified(true);
        EXPECT_EQ(window.windowHandle()->title(), name);
    }
}

TEST(PlainText, ALineBreakInATextShownOnOneLineShowsAsItsMark) {
    const struct {
        const char* label;
        QString text, shown;
    } rows[] = {
        {"LF", QStringLiteral("two\nlines.png"), QStringLiteral("two\u23CElines.png")},
        {"CR LF: two breaks", QStringLiteral("a\r\nb"), QStringLiteral("a\u23CE\u23CEb")},
        {"VT, FF, NEL", QStringLiteral("a\vb\fc\u0085d"), QStringLiteral("a\u23CEb\u23CEc\u23CEd")},
        {"line and paragraph separators", QStringLiteral("a\u2028b\u2029"), QStringLiteral("a\u23CEb\u23CE")},
        {"a name that is only a break", QStringLiteral("\n"), QStringLiteral("\u23CE")},
        {"no break", QStringLiteral("tab\there.png"), QStringLiteral("tab\there.png")},
        {"empty", QString(), QString()},
    };
    for (const auto& r : rows) EXPECT_EQ(PlainText::OneLine(r.text), r.shown) << r.label;

    // A title too: the window of "new<LF>folder" is not the one of "newfolder".
    QWidget window;
    window.setWindowTitle(PlainText::WindowTitle(QStringLiteral("new\nfolder[*]")));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowHandle()->title(), QStringLiteral("new\u23CEfolder[*]"));
}

} // namespace
} // namespace kavio
