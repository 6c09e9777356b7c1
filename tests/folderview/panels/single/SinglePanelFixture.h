// Fixture of the single-picture panel tests: a folder of four items (two
// real pictures, a subfolder, a text file) whose objects are cells' FakeFiles
// with a green preview, a controller that records what the panel asks of it
// and queues its loaders for the test to run, command hooks that record
// their calls, and mouse and key events sent as the window system would.
#pragma once

#include "../CellFixture.h"

#include "core/errors/ModMessage.h"
#include "core/input/KeyState.h"
#include "core/input/KeyTranslator.h"
#include "core/input/MouseState.h"
#include "folderview/panels/single/KavioSingleViewPanel.h"
#include "messages/MC.h"
#include "model/KavioFolderMng.h"
#include "support/CoordinatesPrint.h"
#include "support/NullViewer.h"
#include "viewers/ViewerCommandHooks.h"
#include "viewers/status/ViewerWindowStatus.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

#include <deque>
#include <memory>
#include <vector>

namespace kavio::test {

inline const QColor kPreviewGreen(0, 200, 0);

// A picture whose pixel (x, y) is (x % 256, y % 256, 40): a wrong offset shows.
inline QImage RampImage(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, 40));
    return image;
}

// The controller of the panel's window, as far as the panel uses it.
class PanelViewer : public NullViewer {
public:
    bool Open(const KavioFolderRef& folder) override {
        opened.push_back(folder);
        status_->GetStatus()->Folder = folder;
        return true;
    }
    using NullViewer::Redraw;
    void Redraw(bool full) override { redraws.push_back(full); }
    bool SelectAtNum(int64_t n, bool extend, bool focus) override {
        selected.push_back({n, extend, focus});
        return selectChanges;
    }
    bool History_Prev() override {
        ++historyForward;
        return true;
    }
    int64_t PostTask(const TaskRef& task) override {
        posted.push_back(task);
        return 0;
    }

    struct Selected {
        int64_t n;
        bool extend, focus;
        bool operator==(const Selected&) const = default;
    };
    bool selectChanges = true;
    std::vector<KavioFolderRef> opened;
    std::vector<bool> redraws;
    std::vector<Selected> selected;
    std::vector<TaskRef> posted;
    int historyForward = 0;
};

// Answers the input dialog with a scripted text (cancelled when not accepted).
class ScriptedInput : public Prompter {
public:
    MessageButton ShowMessage(const MessageRequest&) override { return MessageButton::Action; }
    InputAnswer AskValue(const InputRequest& request) override {
        asked.push_back(request);
        return answer;
    }
    InputAnswer answer;
    std::vector<InputRequest> asked;
};

class SinglePanelFixture : public CellFixture {
protected:
    // Items in folder order.
    enum Item { kBig = 1, kSmall = 2, kSub = 3, kText = 4 };

    void SetUp() override {
        CellFixture::SetUp();
        KavioFileView::RegisterFactory();
        ViewerCommandHooks::SetOpenHook([this](const ViewerRef&, bool inNewTab) { calls.push_back(inNewTab ? "open tab" : "open"); });
        ViewerCommandHooks::SetSetViewTypeHook([this](const ViewerRef&, const QString& type) {
            calls.push_back("view type '" + type.toStdString() + "'");
            return true;
        });
        ViewerCommandHooks::SetViewerHook(ViewerCommandHooks::ViewerCommand::QuickLook, [this](const ViewerRef&) {
            calls.push_back("quick look");
            return true;
        });
        ViewerCommandHooks::SetViewerHook(ViewerCommandHooks::ViewerCommand::TrashAll, [this](const ViewerRef&) {
            calls.push_back("trash");
            return true;
        });
        MakeFolder();
        panel = std::make_unique<KavioSingleViewPanel>();
        panel->resize(500, 400);
        panel->SetKeyState(keys);
        panel->SetMouseState(mouse);
        panel->SetViewerSelfInterface(viewer);
        panel->SetFolder(folder);
    }
    void TearDown() override {
        panel.reset();
        ViewerCommandHooks::SetOpenHook(nullptr);
        ViewerCommandHooks::SetSetViewTypeHook(nullptr);
        ViewerCommandHooks::SetViewerHook(ViewerCommandHooks::ViewerCommand::QuickLook, nullptr);
        ViewerCommandHooks::SetViewerHook(ViewerCommandHooks::ViewerCommand::TrashAll, nullptr);
        CellFixture::TearDown();
    }

    // "big.png" 1000 x 800 and "small.png" 100 x 80 (ramps), "sub", "notes.txt".
    void MakeFolder() {
        QDir().mkpath(Path("pics/sub"));
        ASSERT_TRUE(RampImage(1000, 800).save(Path("pics/big.png")));
        ASSERT_TRUE(RampImage(100, 80).save(Path("pics/small.png")));
        test::WriteAll(Path("pics/notes.txt"), QByteArray("text"));
        KavioFolder::Contents contents;
        for (const char* name : {"big.png", "small.png", "sub", "notes.txt"}) {
            auto f = KavioFile::Make<FakeFile>(FolderItem(Path(QStringLiteral("pics/") + name)));
            f->name = QString::fromLatin1(name);
            f->preview = SolidPicture(200, 200, kPreviewGreen);
            files.push_back(f);
            contents.push_back(f);
        }
        folder = KavioFolder::New(FolderItem(Path("pics")), nullptr, true);
        folder->SetContents(std::move(contents), false);
    }

    // Shows item n.
    void ShowItem(int64_t n) {
        panel->SetFirstNum(n);
        panel->Redraw();
    }
    // Runs the loader queued last on this thread and delivers its callback.
    void RunLoader(size_t index) {
        ASSERT_LT(index, viewer->posted.size());
        viewer->posted[index]->Run();
        Deliver();
    }
    // Lets queued callbacks reach the main thread.
    static void Deliver() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    // Paints the panel (which also arranges its buttons) and answers the picture.
    QImage Grab() { return panel->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QPoint CentreOf(KavioSingleViewPanel::ButtonId id) {
        const Coordinates::sRect a = panel->ButtonOf(id)->GetArea();
        return QPoint(int(a.x + a.w / 2), int(a.y + a.h / 2));
    }

    void Press(QPoint p) { Send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
    void Drag(QPoint p) { Send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
    void Release(QPoint p) { Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
    void Move(QPoint p) { Send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
    void Click(QPoint p) {
        Press(p);
        Release(p);
    }
    // A key press as the window system sends it; whether it was accepted.
    bool Key(int qtKey, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& text = QString()) {
        QKeyEvent event(QEvent::KeyPress, qtKey, m, text);
        event.setAccepted(false);
        QApplication::sendEvent(panel.get(), &event);
        return event.isAccepted();
    }

    std::shared_ptr<ScriptedKeyState> keys = std::make_shared<ScriptedKeyState>();
    std::shared_ptr<ScriptedMouseState> mouse = std::make_shared<ScriptedMouseState>();
    std::shared_ptr<PanelViewer> viewer = std::make_shared<PanelViewer>();
    std::vector<std::shared_ptr<FakeFile>> files;
    KavioFolderRef folder;
    std::unique_ptr<KavioSingleViewPanel> panel;
    std::vector<std::string> calls;

private:
    void Send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        const QPointF local(p);
        QMouseEvent event(type, local, panel->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(panel.get(), &event);
    }
};

} // namespace kavio::test
