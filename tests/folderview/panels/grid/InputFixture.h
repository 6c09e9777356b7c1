// Fixture of the grid's input tests: a 412 x 330 panel over a painted folder
// of 12 items (4 columns x 3 rows), a controller that selects as the
// folder window's does and records what it was asked, recorded command
// hooks, scripted modifier keys and a hand-set microsecond clock.
#pragma once

#include "GridFixture.h"

#include "core/input/KeyState.h"
#include "viewers/ViewerCommandHooks.h"
#include "viewers/ViewerFakes.h"

#include <QtCore/QFile>
#include <functional>
#include <map>

namespace kavio::test {

// Selects as the folder window's controller does, on the panel's folder.
class GridViewer : public viewer_test::FakeViewer {
public:
    KavioFolderRef folder;
    std::vector<std::tuple<int64_t, bool, bool>> selects;
    int backs = 0;
    int forwards = 0;

    bool SelectAtNum(int64_t num, bool extend, bool focus) override {
        selects.emplace_back(num, extend, focus);
        const KavioFileRef item = folder->GetContentsAtNum(int(num));
        const bool selected = item && item->IsSelected();
        bool changed = false;
        if (!extend && !selected) {
            folder->SelectNone();
            changed = true;
        }
        if (!item) return changed;
        if (!selected) {
            folder->SetSelect(int(num), true);
            return true;
        }
        if (extend) {
            folder->SetSelect(int(num), false);
            return true;
        }
        return changed;
    }
    KFListRef Selection() override { return folder->Selection(); }
    bool History_Back() override { return ++backs, true; }
    bool History_Prev() override { return ++forwards, true; }
};

class InputFixture : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        keys = std::make_shared<ScriptedKeyState>();
        viewer = std::make_shared<GridViewer>();
        ViewerCommandHooks::SetOpenHook([this](const ViewerRef&, bool inNewTab) { opens.push_back(inNewTab); });
        ViewerCommandHooks::SetEditNameHook(
            [this](const ViewerRef&, const KavioFileRef& file, const QString&) { edited.push_back(file); });
        for (auto command : {ViewerCommandHooks::ViewerCommand::QuickLook, ViewerCommandHooks::ViewerCommand::TrashAll})
            ViewerCommandHooks::SetViewerHook(command, [this, command](const ViewerRef&) {
                ++commands[command];
                return true;
            });
    }
    void TearDown() override {
        ViewerCommandHooks::SetOpenHook(nullptr);
        ViewerCommandHooks::SetEditNameHook(nullptr);
        ViewerCommandHooks::SetViewerHook(ViewerCommandHooks::ViewerCommand::QuickLook, nullptr);
        ViewerCommandHooks::SetViewerHook(ViewerCommandHooks::ViewerCommand::TrashAll, nullptr);
        panel.reset();
        GridFixture::TearDown();
    }

    // The panel over a folder of `count` items, painted once so that the hit
    // tests know the cells. Items whose number is in `folders` are folders.
    void Open(int count = 12, std::vector<int> folders = {}) {
        folder = MakeFolder(count);
        for (int n : folders) {
            const QString path = files[size_t(n - 1)]->TrueFolderItem().NativePath();
            QFile::remove(path);
            QDir().mkpath(path);
            files[size_t(n - 1)]->Update(); // known as a folder, as a listing would know it
        }
        viewer->folder = folder;
        panel = MakePanel(412, 330);
        panel->Keys = keys;
        panel->Now = [this] { return now; };
        panel->SetViewerSelfInterface(viewer);
        panel->SetFolder(folder);
        Paint(*panel);
    }

    KavioFileView& View(int n) { return *panel->ItemViews(n); }

    // A point of item n's cell for which `want` holds (cell coordinates in).
    QPoint PointOf(int n, const std::function<bool(KavioFileView&, int, int)>& want) {
        KavioFileView& v = View(n);
        for (int y = 0; y < v.Height; ++y)
            for (int x = 0; x < v.Width; ++x)
                if (want(v, x, y)) return QPoint(int(v.Left) + x, int(v.Top) + y);
        ADD_FAILURE() << "no such point in cell " << n;
        return {};
    }
    // The middle of the selectable part above the name.
    QPoint Picture(int n) {
        KavioFileView& v = View(n);
        QRect box;
        for (int y = 0; y < v.Height; ++y)
            for (int x = 0; x < v.Width; ++x)
                if (v.IsPointSelectable(x, y) && !v.IsPointNameEdit(x, y)) box |= QRect(x, y, 1, 1);
        EXPECT_FALSE(box.isEmpty()) << "no picture in cell " << n;
        return QPoint(int(v.Left), int(v.Top)) + box.center();
    }
    // A point outside every cell.
    QPoint Empty() {
        const QPoint p(panel->width() - 2, panel->height() - 2);
        EXPECT_EQ(panel->GetFileNumAtPoint(p.x(), p.y()), 0);
        return p;
    }
    QPoint Name(int n) {
        return PointOf(n, [](KavioFileView& v, int x, int y) { return v.IsPointNameEdit(x, y); });
    }
    QPoint Margin(int n) {
        return PointOf(n, [](KavioFileView& v, int x, int y) { return !v.IsPointSelectable(x, y); });
    }

    std::vector<int> Selected() {
        std::vector<int> out;
        const KavioFolderRef f = panel->CrFolder();
        for (int n = 1; n <= f->Count(); ++n)
            if (f->GetContentsAtNum(n)->IsSelected()) out.push_back(n);
        return out;
    }
    void Select(std::vector<int> numbers) {
        const KavioFolderRef f = panel->CrFolder();
        f->SelectNone();
        for (int n : numbers) f->SetSelect(n, true);
    }

    bool Press(QPoint p, bool shift = false, bool contextual = false) {
        return panel->Event_MouseDown(p.x(), p.y(), shift, contextual);
    }

    std::shared_ptr<ScriptedKeyState> keys;
    std::shared_ptr<GridViewer> viewer;
    KavioFolderRef folder;
    std::unique_ptr<KavioFileViewPanel> panel;
    double now = 1e9;
    std::vector<bool> opens;
    std::vector<KavioFileRef> edited;
    std::map<ViewerCommandHooks::ViewerCommand, int> commands;
};

} // namespace kavio::test
