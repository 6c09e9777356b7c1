// A temporary folder with helpers to fill it, and a folder kind that counts
// the folder's own events.
#pragma once

#include "FolderTestUtil.h"
#include "model/KavioFolder.h"
#include "model/ModelBackground.h"
#include "tasks/MivoEventQue.h"
#include "support/FileTreeSupport.h"
#include "support/TestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>

namespace kavio::test {

class CountingFolder : public KavioFolder {
public:
    CountingFolder(const FolderItem& item, KavioFolderLoaderRef loader, bool noReload)
        : KavioFolder(item, std::move(loader), noReload) {}
    std::atomic<int> changed{0};
    std::atomic<int> opened{0};

protected:
    void Event_FolderChanged() override { ++changed; }
    void Event_FolderOpen() override { ++opened; }
};

class FolderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // A reload manager of our own: no progress window in the tests.
        ModelBackground::SetBackGround(TaskMng::Create(1, 5));
    }
    void TearDown() override {
        // Let the reload manager go idle, so that its worker ends with it.
        const auto manager = ModelBackground::BackGround();
        test::WaitUntil([&] { return !manager->IsRunning() && !manager->IsActive(); }, 10000);
        ModelBackground::SetBackGround(nullptr);
    }

    FolderItem Root() const { return FolderItem(dir_.path()); }
    FolderItem At(const QString& rel) const { return FolderItem(dir_.path() + "/" + rel); }
    void Files(const QStringList& rels) {
        for (const QString& r : rels) ASSERT_TRUE(WriteFile(At(r))) << r.toStdString();
    }
    std::shared_ptr<CountingFolder> Folder(const FolderItem& item, KavioFolderLoaderRef loader = nullptr,
                                           bool noReload = false) {
        return KavioFile::Make<CountingFolder>(item, std::move(loader), noReload);
    }
    // The display names of the items, in order.
    static QStringList ItemNames(KavioFolder& folder) {
        QStringList out;
        for (int i = 1; i <= folder.Count(); ++i) out << folder.GetContentsAtNum(i)->DisplayName();
        return out;
    }

    QTemporaryDir dir_;
    const ScopedTreeRemoval removal_{QFile::encodeName(dir_.path())}; // names that are not UTF-8
    // After the folder: it waits for the workers while the folder is there.
    ScopedXdgHome xdg_;
};

// Counts the firings of one event name; registers again after each, as a
// window does.
class EventCounter {
public:
    EventCounter(KavioFolder& folder, const QString& name, bool again = false)
        : folder_(folder), name_(name), again_(again) {
        Register();
    }
    int Count() const { return count_.load(); }

private:
    void Register() {
        folder_.AddEventListener(MivoEventQue::NewListener([this] {
                                     ++count_;
                                     if (again_) Register();
                                 }),
                                 name_);
    }
    KavioFolder& folder_;
    QString name_;
    bool again_;
    std::atomic<int> count_{0};
};

} // namespace kavio::test
