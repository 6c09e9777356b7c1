// The panel base: folder hand-over and its hooks, the history, the folder
// fallback, closing, and keys taken once.
#include "GridFixture.h"

#include "core/input/KeyTranslator.h"
#include "folderview/panels/KavioPanelBase.h"
#include "viewers/HistorySearchHook.h"

#include <QtGui/QInputMethodEvent>
#include <QtTest/QTest>

namespace kavio {
namespace {

using test::DevLogCapture;

const QString kFallback = QStringLiteral("KFVP|無効なフォルダ要求です（エラーは回避されます）");

// Records the hooks in order, with whether a folder was set at the time.
class RecordingPanel : public KavioPanelBase {
public:
    ~RecordingPanel() override { CloseOnce(); }
    QStringList events;
    QStringList keys;
    bool answer = false;
    QStringList* sink = nullptr; // also records here (outlives the panel)

protected:
    void FolderReleased() override { Record(QStringLiteral("Released:%1").arg(Count())); }
    void FolderChanged() override { Record(QStringLiteral("Changed:%1").arg(Count())); }
    void Close() override { Record(QStringLiteral("Close")); }
    void Record(const QString& event) {
        events << event;
        if (sink) *sink << event;
    }
    bool PostKey(const QString& key) override {
        keys << key;
        return answer;
    }
};

class PanelBaseTest : public test::GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        HistorySearchHook::SetAddHook([this](const FolderItem& item) { history << item.Name(); });
    }
    void TearDown() override {
        HistorySearchHook::SetAddHook(nullptr);
        GridFixture::TearDown();
    }
    QStringList history;
};

TEST_F(PanelBaseTest, SetFolderRaisesReleasedThenChangedAndRecordsExistingFolders) {
    RecordingPanel panel;
    const KavioFolderRef a = MakeFolder(2, QStringLiteral("a"));
    const KavioFolderRef b = MakeFolder(3, QStringLiteral("b"));
    panel.SetFolder(a);
    panel.SetFolder(b);
    panel.SetFolder(b); // the same folder again: both hooks and the history again
    EXPECT_EQ(panel.events, (QStringList{"Released:0", "Changed:2", "Released:2", "Changed:3", "Released:3",
                                         "Changed:3"}));
    EXPECT_EQ(history, (QStringList{"a", "b", "b"}));
    EXPECT_EQ(panel.CrFolder(), b);

    // A folder that does not exist is shown but not recorded.
    const KavioFolderRef gone = MakeFolder(1, QStringLiteral("gone"));
    ASSERT_TRUE(QDir(Path("gone")).removeRecursively());
    gone->Update(); // seen gone by its look
    panel.SetFolder(gone);
    EXPECT_EQ(panel.CrFolder(), gone);
    EXPECT_EQ(history.size(), 3);
}

TEST_F(PanelBaseTest, SetFolderWithNoneRaisesBothHooksAndLeavesNone) {
    RecordingPanel panel;
    panel.SetFolder(MakeFolder(2));
    panel.events.clear();
    history.clear();
    DevLogCapture log;
    panel.SetFolder(nullptr);
    EXPECT_EQ(panel.events, (QStringList{"Released:2", "Changed:0"}));
    EXPECT_TRUE(history.isEmpty());
    EXPECT_EQ(log.CountOf(kFallback), 0);

    // Count stays silent; every CrFolder logs and answers another empty folder.
    EXPECT_EQ(panel.Count(), 0);
    EXPECT_EQ(log.CountOf(kFallback), 0);
    const KavioFolderRef first = panel.CrFolder();
    const KavioFolderRef second = panel.CrFolder();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->Count(), 0);
    EXPECT_TRUE(log.WaitFor(kFallback, 2));
    EXPECT_EQ(log.CountOf(kFallback), 2);
}

TEST_F(PanelBaseTest, ClosingDropsTheFolderThenRaisesReleasedAndCloseOnce) {
    {
        RecordingPanel panel;
        panel.SetFolder(MakeFolder(2));
        panel.events.clear();
        panel.close();
        EXPECT_TRUE(panel.IsPanelClosed());
        EXPECT_EQ(panel.events, (QStringList{"Released:0", "Close"}));
        panel.close();
        EXPECT_EQ(panel.events.size(), 2);
    }
    // A panel that never had a folder, closed by its destruction.
    QStringList seen;
    {
        RecordingPanel panel;
        panel.sink = &seen;
    }
    EXPECT_EQ(seen, (QStringList{"Released:0", "Close"}));
}

TEST_F(PanelBaseTest, NeutralAnswers) {
    RecordingPanel panel;
    panel.ChangeSize(64);
    EXPECT_EQ(panel.GetImgSize(), 0);
    EXPECT_EQ(panel.GetXCount(), 0);
    EXPECT_EQ(panel.GetYCount(), 0);
    EXPECT_EQ(panel.ViewRange(), (Coordinates::sRange{0, 0}));
    EXPECT_EQ(panel.GetPreview(), nullptr);
    EXPECT_EQ(panel.ViewObject(), &panel);
    EXPECT_EQ(panel.FirstNum(), 0);
    EXPECT_EQ(panel.ViewerSelfInterface(), nullptr);
    EXPECT_EQ(panel.PostKeyEvent(QStringLiteral("a")), false);
    panel.answer = true;
    EXPECT_EQ(panel.PostKeyEvent(QStringLiteral("b")), true);
    EXPECT_EQ(panel.keys, (QStringList{"a", "b"}));
}

// A window that hands its own keys to its panel, as the folder window does.
class ForwardingWindow : public QWidget {
public:
    RecordingPanel* panel = nullptr;
    int received = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        ++received;
        panel->PostKeyEvent(KeyTranslator::Key(*event));
    }
};

TEST_F(PanelBaseTest, EachKeyIsHandledOnceWhateverTheHandlerAnswers) {
    ForwardingWindow window;
    auto* panel = new RecordingPanel;
    panel->setParent(&window);
    window.panel = panel;
    for (bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        panel->answer = answer;
        panel->keys.clear();
        QTest::keyClick(panel, Qt::Key_Return);
        QTest::keyClick(panel, Qt::Key_Left);
        QTest::keyClick(panel, Qt::Key_Shift); // types nothing: no key, still taken
        EXPECT_EQ(panel->keys, (QStringList{QString(QChar(13)), QString(QChar(28))}));
        EXPECT_EQ(window.received, 0);
    }
    // The full-width space of an input method arrives as committed text.
    panel->keys.clear();
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u3000"));
    QCoreApplication::sendEvent(panel, &commit);
    EXPECT_EQ(panel->keys, QStringList{QStringLiteral("\u3000")});
    EXPECT_TRUE(commit.isAccepted());
}

} // namespace
} // namespace kavio
