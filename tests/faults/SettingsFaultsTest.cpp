// The settings written at quit (the preference file, the folder history,
// the renamer's library), in one save round as the quit makes it, with
// each write-path call failing in turn: every settings file is its old
// self or its new self, whole, and a file left as it was is told once.
#include "FaultFixture.h"

#include "core/prefs/AppPref.h"
#include "core/prefs/SettingsSaveRound.h"
#include "core/prefs/SpFolders.h"
#include "renamer/store/RenamerMng.h"
#include "search/HistorySearch.h"

namespace kavio::faults {
namespace {

class SettingsFaultsTest : public FaultFixture {
protected:
    void TearDown() override {
        HistorySearch::SetShared(nullptr);
        SpFolders::ResetForTesting();
        FaultFixture::TearDown();
    }
    // The settings as a session left them: read at start-up, changed,
    // written at quit.
    void Session(const QString& value, const QByteArray& folder) {
        AppPref::AppPref_SetPref(QStringLiteral("FaultLoop:Value"), value);
        HistorySearch::Add(FolderItem::FromNativeBytes(folder));
        RenamerMng::ScriptLibrary()->SetValue(Variant(QStringLiteral("fault loop")), Variant(value));
    }
    static void Quit() {
        const SettingsSaveRound round;
        RenamerMng::SaveRenamerMng();
        HistorySearch::SaveHistorySearch();
        AppPref::SaveAppPref();
    }
};

TEST_F(SettingsFaultsTest, TheSettingsAtQuit) {
    Operation op;
    op.name = QStringLiteral("settings at quit");
    op.roots = Roots();
    op.setup = [this] {
        Reset();
        MakeFolder(User() + "/first");
        MakeFolder(User() + "/second");
        // The first session wrote them once; the second has changed them.
        SpFolders::ResetForTesting();
        HistorySearch::SetShared(nullptr);
        AppPref::InitAppPref();
        RenamerMng::InitRenamerMng();
        HistorySearch::InitHistorySearch();
        Session(QStringLiteral("first"), User() + "/first");
        Quit();
        Session(QStringLiteral("second"), User() + "/second");
        prompter = std::make_shared<ScriptedPrompter>();
        ModMessage::SetPrompter(prompter);
    };
    op.run = [] { Quit(); };
    op.told = [this] { return Told(); };
    // Each settings file on its own.
    op.unit = UnitByFirstName({Config() + "/kavio"});
    ExpectKept(RunFaultLoop(op));
}

} // namespace
} // namespace kavio::faults
