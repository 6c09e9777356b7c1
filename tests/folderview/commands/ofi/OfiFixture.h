// The fixture of the folder-window command tests: real controllers on fake
// windows (ControllerFixture) over a temporary home, scripted answers to
// every question, a scripted Option key, a fake picture-viewer registry and a
// recording open-with chooser, so that what the viewer dispatcher receives
// is seen. Every hook of the commands is removed afterwards.
#pragma once

#include "../ControllerFixture.h"
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "folderview/commands/ofi/ViewerOFICallbacks.h"
#include "folderview/commands/ofi/ViewerOFIHooks.h"
#include "folderview/commands/ofi/ViewerOptionalFuncsInterface.h"
#include "folderview/commands/quicklook/KavioQuickLookMng.h"
#include "messages/MC.h"
#include "support/QtPrinters.h"
#include "support/ScopedLanguage.h"
#include "tasks/TaskMng.h"
#include "viewers/KavioViewersHooks.h"
#include "viewers/KavioViewersMng.h"
#include "viewers/PictureViewerAccess.h"

#include <QtGui/QImage>
#include <atomic>
#include <initializer_list>
#include <utility>

namespace kavio::commands_test {

namespace OFI = ViewerOptionalFuncsInterface;

// What reached the viewer dispatcher's outlets, and in which order among the
// questions ("pictures", "others", "message").
struct DispatchLog {
    std::vector<QStringList> pictures; // one row per hand-over
    std::vector<QStringList> others;
    QStringList order;
};

class RecordingPictureRegistry : public PictureViewerRegistryIF {
public:
    explicit RecordingPictureRegistry(std::shared_ptr<DispatchLog> log) : log_(std::move(log)) {}
    int64_t CountViewer() override { return 0; }
    ItemStatusTableRef StatusTableAt(int64_t) override { return nullptr; }
    bool ActivateViewerForStatus(const ItemStatusRef&) override { return false; }
    void OpenBackground(const QList<KavioFileRef>& pictures) override {
        QStringList names;
        for (const KavioFileRef& file : pictures) names << file->LastKnownItem().Name();
        log_->pictures.push_back(names);
        log_->order << QStringLiteral("pictures");
    }

private:
    std::shared_ptr<DispatchLog> log_;
};

class OfiFixture : public ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        PictureViewerAccess::SetRegistry(std::make_shared<RecordingPictureRegistry>(dispatch));
        KavioViewersHooks::SetOpenWithPromptHook([log = dispatch](const QList<FolderItem>& items) {
            return [log, items](QWidget*, const QString&) {
                QStringList names;
                for (const FolderItem& item : items) names << item.Name();
                log->others.push_back(names);
                log->order << QStringLiteral("others");
                return true;
            };
        });
    }
    void TearDown() override {
        KavioQuickLookMng::Hide();
        ViewerOFIHooks::ClearAll();
        KavioViewersHooks::SetOpenWithPromptHook(nullptr);
        PictureViewerAccess::SetRegistry(nullptr);
        ControllerFixture::TearDown();
    }

    // The open command, once what it handed to the dispatcher has gone
    // where it goes (the single view's check and the dispatcher's answer
    // come from workers).
    static void Open(const ViewerInterfaceRef& viewer, bool inNewTabs) {
        OFI::ViewerOFI_Open(viewer, inNewTabs);
        EXPECT_TRUE(test::WaitUntil(
            [] { return OFI::OpensUnderWay() == 0 && KavioViewersMng::OpensUnderWay() == 0; }));
    }

    // Move to Trash, once its worker has answered and what stayed was told.
    static bool TrashAll(const ViewerInterfaceRef& viewer) {
        const bool started = OFI::ViewerOFI_TrashAll(viewer);
        EXPECT_TRUE(test::WaitUntil([] { return OFI::TrashesUnderWay() == 0; }));
        return started;
    }

    // Duplicate, once its worker has copied and told what it had to.
    static bool Duplicate(const ViewerInterfaceRef& viewer) {
        const bool started = OFI::ViewerOFI_Duplicate(viewer);
        EXPECT_TRUE(test::WaitUntil([] { return OFI::DuplicatesUnderWay() == 0; }));
        return started;
    }

    // A controller showing the folder, its Option key scripted.
    ViewerInterfaceRef ViewerOn(const KavioFolderRef& folder) {
        ViewerInterfaceRef viewer = NewViewer();
        viewer->SetKeyState(keys);
        viewer->Open(folder);
        folder->Count();
        return viewer;
    }
    // Selects the items of these names (in folder order).
    static void Select(const KavioFolderRef& folder, const QStringList& names) {
        folder->SelectNone();
        for (const QString& name : names) {
            const int num = folder->GetItemNum(name, 1);
            ASSERT_GT(num, 0) << name.toStdString();
            folder->SetSelect(num, true);
        }
    }
    // What the folder's change watch does once the named items went from
    // the disk: each looks at its disk (the windows draw and route items as
    // last seen, asking the disk nothing).
    static void SeeGone(const KavioFolderRef& folder, const QStringList& names) {
        const KavioFolder::ContentsRef items = folder->Items();
        for (const KavioFileRef& item : *items)
            if (item && names.contains(item->LastKnownItem().Name())) item->Update();
    }
    // A decodable picture file of the size.
    static void WritePicture(const QString& path, int w = 40, int h = 30) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(path, "PNG"));
    }
    // Records the question in the dispatch order and answers it.
    void Answer(MessageButton button) {
        prompter->AnswerMessage([log = dispatch, button](const MessageRequest&) {
            log->order << QStringLiteral("message");
            return button;
        });
    }
    std::vector<MessageRequest> Messages() const { return prompter->Messages(); }
    // The lines of a message that names files left out: "name: why" each.
    static QString LeftOutLines(std::initializer_list<std::pair<const char*, QString>> files) {
        QStringList lines;
        for (const auto& [name, why] : files)
            lines << MC::FillMsg(MC::Msg_LeftOutLine(), {QString::fromUtf8(name), why});
        return lines.join(QLatin1Char('\r'));
    }
    // Waits until what was queued on the manager has run (one worker: a
    // last task of the lowest priority runs after it).
    static void DrainTasks(const std::shared_ptr<TaskMng>& manager) {
        auto done = std::make_shared<std::atomic<bool>>(false);
        auto last = std::make_shared<TCall>([done] { done->store(true); }, QStringLiteral("drain"));
        last->SetTaskPriority(-1000);
        manager->AddTask(last);
        ASSERT_TRUE(test::WaitUntil([&] { return done->load(); }));
    }
    static int TabCount(const ViewerInterfaceRef& viewer) {
        return int(viewer->Status()->StatusTable()->StackCount());
    }

    test::ScopedLanguage japanese{QStringLiteral("ja")};
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter prompterScope{prompter};
    std::shared_ptr<ScriptedKeyState> keys = std::make_shared<ScriptedKeyState>();
    std::shared_ptr<DispatchLog> dispatch = std::make_shared<DispatchLog>();
};

} // namespace kavio::commands_test
