// Fakes of the controllers and the toolbar store that the viewer registry
// makes through its seams, and a fixture that registers them over a
// temporary home with the preferences open.
#pragma once

#include "core/prefs/AppPref.h"
#include "core/prefs/SpFolders.h"
#include "model/KavioFolderMng.h"
#include "model/ModelClasses.h"
#include "runtime/RuntimeException.h"
#include "support/NullViewer.h"
#include "support/ScopedScreens.h"
#include "support/TestSupport.h"
#include "support/ViewerTestState.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/ToolBarStore.h"

#include <QtCore/QDir>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kavio::viewer_test {

// A controller over a real window state and, when asked, a real window.
// Registers itself when made through New, as controllers do.
class FakeViewer : public test::NullViewer {
public:
    // Registration takes a shared pointer to the viewer, which does not exist yet inside a
    // constructor, so it is done here. The window is made first, and the registry never sees a
    // viewer still waiting for it.
    static std::shared_ptr<FakeViewer> New(bool withWindow = false) {
        auto viewer = std::make_shared<FakeViewer>();
        if (withWindow) {
            viewer->window = std::make_unique<QWidget>();
            viewer->window->resize(200, 150);
        }
        FolderViewerMng::ViewerMng_ViewerRegisterSelf(viewer);
        return viewer;
    }

    // --- what the test sets
    bool refuseOpen = false;
    // The state is applied all the same; only the answer becomes false.
    bool refuseRestore = false;
    bool throwOnArchive = false;
    std::unique_ptr<QWidget> window;

    // --- what the viewer was asked
    std::vector<KavioFolderRef> opened;
    std::vector<DictionaryRef> restored;
    int setArchiveCalls = 0;
    int closeCalls = 0;
    int showCalls = 0;
    int refleshCalls = 0;
    std::vector<bool> redraws;
    bool closed = false;

    // The request is noted before a refusal, and a refused open leaves the current folder as it
    // was.
    bool Open(const KavioFolderRef& folder) override {
        opened.push_back(folder);
        if (refuseOpen) return false;
        status_->GetStatus()->Folder = folder;
        return true;
    }
    // Unregisters before marking itself closed. The fixture's `made` list also owns the viewers
    // from its maker, so they outlive their removal from the registry and can still be asked for
    // their counts. A second call is not held back and counts again.
    bool Close() override {
        ++closeCalls;
        FolderViewerMng::ViewerMng_UnRegisterViewerSelf(this);
        closed = true;
        if (window) window->close();
        status_->ClearTable();
        return true;
    }
    using NullViewer::Redraw;
    void Redraw(bool full) override { redraws.push_back(full); }
    DictionaryRef GetArchiveViewer(bool withTabs) override {
        // Lets a test have one viewer fail while its state is being collected.
        if (throwOnArchive) throw NilObjectException(QStringLiteral("no state"));
        return status_->ArchiveAsDict(withTabs);
    }
    bool SetArchiveViewer(const DictionaryRef& state) override {
        ++setArchiveCalls;
        restored.push_back(state);
        status_->InitWithArchiveDict(state);
        // A state that names no folder falls back to the home folder, so a restored viewer always
        // goes on with one unless none can be made.
        if (!status_->GetStatus()->Folder)
            status_->GetStatus()->Folder =
                KavioFolderMng::NewKavioFolderForMainView(FolderViewerMng::ViewerMng_HomeFolder());
        return !refuseRestore && !closed;
    }
    // Answers false even when it has shown the window; tests read showCalls instead.
    bool Show() override {
        ++showCalls;
        if (window) window->show();
        return false;
    }
    // The widget still exists after Close, but a closed viewer no longer gives it out.
    QWidget* ViewerWindow() override { return closed ? nullptr : window.get(); }
    void Reflesh() override { ++refleshCalls; }
    bool IsClosed() override { return closed; }

    // The path of the folder the current tab shows ("" for none).
    QString FolderPath() {
        const KavioFolderRef f = status_->GetStatus()->Folder;
        return f ? f->TrueFolderItem().NativePath() : QString();
    }
};
using FakeViewerRef = std::shared_ptr<FakeViewer>;

// A store that keeps the items it is given.
class FakeToolBarStore : public ToolBarStore {
public:
    std::vector<FolderItem> items;
    int64_t Count() override { return int64_t(items.size()); }
    void CreateItem(const FolderItem& item) override { items.push_back(item); }
    void Load(std::function<QList<FolderItem>()> seeds) override {
        // The seeds are asked for only when the store is empty, so items already there are neither
        // doubled nor replaced.
        if (items.empty())
            for (const FolderItem& seed : seeds()) items.push_back(seed);
    }
    void Renumber() override { ++renumbered; }
    int renumbered = 0;
};

// Sets the makers that the registry calls for viewers and toolbar stores, and keeps what they made
// for the test to look at.
class ViewerMngFixture : public ::testing::Test {
protected:
    void SetUp() override {
        test::ResetViewerState();
        ViewerFactory::SetMaker([this] {
            FakeViewerRef viewer = FakeViewer::New(makeWindows);
            // Runs when the viewer is already registered but not yet handed back, so flags set
            // here are in force for the calls that follow, such as Open or SetArchiveViewer.
            if (configure) configure(*viewer);
            made.push_back(viewer);
            return ViewerRef(viewer);
        });
        ToolBarStoreMaker::SetMaker([this](const KavioFolderRef& folder, const QString& style) {
            ++storesMade;
            storeFolder = folder;
            storeStyle = style;
            // Every request gets the same store, so its items carry over, while storeFolder and
            // storeStyle tell only of the latest request.
            return ToolBarStoreRef(store);
        });
    }
    void TearDown() override {
        // The makers hold a pointer to this fixture and must be gone before it is destroyed.
        ViewerFactory::SetMaker(nullptr);
        ToolBarStoreMaker::SetMaker(nullptr);
        test::ClearViewerState();
    }

    // A folder (made with the files) below the temporary home folder.
    FolderItem MakeFolder(const QString& rel, const QStringList& files = {}) {
        const QString path = Home() + QLatin1Char('/') + rel;
        QDir().mkpath(path);
        for (const QString& f : files) test::WriteAll(path + QLatin1Char('/') + f);
        return FolderItem(path);
    }
    QString Home() const { return xdg_.Root() + QStringLiteral("/home"); }
    static QString Key(const char* key) { return QString::fromLatin1(key); }

    // Declared first, so the temporary home is there before the other members and goes after them.
    test::ScopedXdgHome xdg_;
    test::ScopedScreens screens_;
    bool makeWindows = false;
    std::function<void(FakeViewer&)> configure;
    std::vector<FakeViewerRef> made;
    std::shared_ptr<FakeToolBarStore> store = std::make_shared<FakeToolBarStore>();
    int storesMade = 0;
    KavioFolderRef storeFolder;
    QString storeStyle;
};

} // namespace kavio::viewer_test
