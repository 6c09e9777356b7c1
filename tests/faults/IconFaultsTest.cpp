// Create Icon on a picture that has a custom icon already, with each
// write-path call failing in turn: the icon it had stays whole, or the new
// one is there whole, and an icon that could not be given is told.
#include "FaultFixture.h"

#include "fileops/icons/TMakeIcon.h"
#include "platform/files/NSWorkSpace.h"
#include "support/FakeFileManager.h"
#include "support/FakeMetadataStore.h"

namespace kavio::faults {
namespace {

class IconFaultsTest : public FaultFixture {
protected:
    void SetUp() override {
        FaultFixture::SetUp();
        CocoaLibMod::NSWorkSpace::sharedWorkspace().SetMetadataStore(metadata);
        CocoaLibMod::NSWorkSpace::sharedWorkspace().SetFileManagerBridge(std::make_shared<test::FakeFileManager>());
    }
    void TearDown() override {
        CocoaLibMod::NSWorkSpace::sharedWorkspace().SetMetadataStore(nullptr);
        CocoaLibMod::NSWorkSpace::sharedWorkspace().SetFileManagerBridge(nullptr);
        FaultFixture::TearDown();
    }
    void MakeIcon(const QByteArray& path) {
        TMakeIcon task({KavioFile::New(FolderItem::FromNativeBytes(path))}, std::make_shared<IconMaker>());
        task.Run();
        MainThreadCallbackExecutor::ProcessPending();
    }

    std::shared_ptr<test::FakeMetadataStore> metadata = std::make_shared<test::FakeMetadataStore>();
};

TEST_F(IconFaultsTest, CreateIconOverTheIconThereWas) {
    const QByteArray pic = User() + "/a.png";
    Operation op;
    op.name = QStringLiteral("Create Icon");
    op.roots = Roots();
    op.setup = [&] {
        Reset();
        WritePicture(pic, 300, 200, Qt::red);
        MakeIcon(pic);
        // A new picture in the file: a new icon.
        WritePicture(pic, 200, 300, Qt::blue);
        prompter = std::make_shared<ScriptedPrompter>();
        ModMessage::SetPrompter(prompter);
    };
    op.run = [&] { MakeIcon(pic); };
    op.told = [this] { return Told(); };
    ExpectKept(RunFaultLoop(op));
}

} // namespace
} // namespace kavio::faults
