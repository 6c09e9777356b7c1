/*
 * Creates a graphics plug-in from a template or takes an existing one, then leads it through two
 * steps: the element editor and, if that was confirmed, the settings dialog on a sample picture.
 * Both ways in meet at EditPluginSetting and EditPluginScript. The two steps share no object, just
 * the settings document's FolderItem, so what the first step saves reaches the second through the
 * file. The order matters: the script step must follow a true result from the settings step.
 */
#include "scripting/plugins/KSGraphicsPluginMng.h"

#include "core/errors/ModMessage.h"
#include "core/prefs/PlanePrefs.h"
#include "core/prefs/SpFolders.h"
#include "core/threads/WaitForWorker.h"
#include "messages/MC.h"
#include "model/bundle/BundlePictures.h"
#include "picture/edit/MPicMng.h"
#include "platform/files/FileAction.h"
#include "runtime/Graphics.h"
#include "runtime/OpenDialog.h"
#include "runtime/SaveAsDialog.h"
#include "scripting/plugins/GraphicsPlugin.h"
#include "scripting/plugins/KSGraphicsPluginSettingEditor.h"

#include <memory>
#include <optional>

namespace kavio::KSGraphicsPluginMng {

namespace {

FolderItem PluginMngLibraryFolder() {
    return FolderItem(SpFolders::AppDataFolder()).Child(QStringLiteral("GraphicsPlugin"));
}

void PluginMngStop(const QString& message, const FolderItem& item) {
    ModMessage::Msg_ShowMessage(message, item.NativePath(), QStringLiteral("OK"), QString(), 3);
}

// Writes the lines, each ended by our writer's line end; true when the file
// was put in place.
bool PluginMngWriteLines(const FolderItem& file, const QStringList& lines) {
    // Without a stream nothing can be written, so this counts as a failed write.
    const std::unique_ptr<FileAction::TextOutputStream> stream = FileAction::CreateTextFile(file);
    if (!stream) return false;
    bool written = true;
    // WriteLine stands to the left of &&, so it still runs for the later lines after one has
    // failed, while written stays false.
    for (const QString& line : lines) written = stream->WriteLine(line) && written;
    // Close comes first in the expression so that it is called even after a failed line; the
    // result is true just when both went well.
    return stream->Close() && written;
}

} // namespace

// InitWithPPref takes a document named Class:GraphicsPlugin with a CompVersion up to 100, so these
// values must keep passing that check. ScriptFile must name the same file that MakeNewPluginFiles
// writes.
QStringList TemplateSettingLines() {
    return {QStringLiteral("!Format=[PlanePrefs]"),     QStringLiteral("!DocumentName=[Class:GraphicsPlugin]"),
            QStringLiteral("!DocumentVersion=[100]"),   QStringLiteral("!CompVersion=[100]"),
            QString(),                                  QStringLiteral("HasSetting=[True]"),
            QStringLiteral("ScriptFile=[script.zbs]")};
}

QString TemplateScriptLine() {
    // The text has no double quote: it goes into the script literal as it is.
    return QStringLiteral("DrawString \"") + MC::Plugin_TemplateMessage() + QStringLiteral("\",10,30,180");
}

namespace {

// How making a new plug-in's files went.
enum class NewPluginFiles { Made, LeftAlone, NoFolder, NoSettings };

// Makes the plug-in's folder with its two files (a plug-in there already to
// the trash first), on a worker: the user may have chosen any disk.
NewPluginFiles MakeNewPluginFiles(const FolderItem& folder, const FolderItem& settings, const QString& scriptLine) {
    if (folder.Exists()) {
        // Only a plug-in is replaced, and it goes to the trash, not for good.
        if (!folder.IsFolder() || settings.IsNull() || !settings.Exists()) return NewPluginFiles::LeftAlone;
        FileAction::MoveFilesToTrash({folder});
        // The outcome of the move is judged by looking again: if the folder is still there,
        // creation stops before anything is written into it.
        if (folder.Exists()) return NewPluginFiles::LeftAlone;
    }
    // Zero is success here; the folder has to exist before the two files can be written into it.
    if (folder.CreateAsFolder() != 0) return NewPluginFiles::NoFolder;
    if (!PluginMngWriteLines(settings, TemplateSettingLines())) return NewPluginFiles::NoSettings;
    // Without its script the plug-in is not valid: the editing then refuses
    // it and the folder is removed again.
    PluginMngWriteLines(folder.Child(QStringLiteral("script.zbs")), {scriptLine});
    return NewPluginFiles::Made;
}

} // namespace

void CreateNewPlugin() {
    SaveAsDialog dialog;
    dialog.InitialDirectory = PluginMngLibraryFolder();
    dialog.SuggestedFileName = MC::Plugin_NewName();
    const FolderItem folder = dialog.ShowModal();
    if (folder.IsNull()) return;
    const FolderItem settings = folder.Child(QString::fromLatin1(GraphicsPlugin::kSettingFileName));
    // The lambda holds copies of both items, and the script line is built here, before the worker
    // starts, so the message text is fetched on the calling thread.
    const std::optional<NewPluginFiles> made = WaitForWorker<NewPluginFiles>(
        "kavio-plugin", [folder, settings, line = TemplateScriptLine()] { return MakeNewPluginFiles(folder, settings, line); });
    // No result from the worker and a name left alone both end the command without a message.
    if (!made || *made == NewPluginFiles::LeftAlone) return;
    if (*made == NewPluginFiles::NoFolder) {
        PluginMngStop(MC::Msg_Plugin_CannotCreateFolder(), folder);
        return;
    }
    if (*made == NewPluginFiles::NoSettings) {
        PluginMngStop(MC::Msg_Plugin_CannotCreateSettings(), settings);
        return;
    }
    // A false result covers a cancelled editor as well as a document that was refused or could not
    // be loaded; the folder made above is then removed.
    if (EditPluginSetting(settings)) {
        EditPluginScript(settings);
    } else {
        WaitForWorker<int>("kavio-plugin", [folder] { return FileAction::DeleteFolder(folder, false); });
    }
}

void OpenPlugInToEdit(const FolderItem& settingsFile) {
    FolderItem file = settingsFile;
    if (file.IsNull()) {
        OpenDialog dialog;
        dialog.InitialDirectory = PluginMngLibraryFolder();
        dialog.Filter = QStringLiteral("PlanePref");
        dialog.PromptText = MC::Msg_Plugin_ChooseSettingsFile();
        file = dialog.ShowModal();
        if (file.IsNull()) return;
    }
    // Checked before any window opens, for a file passed in as well as for a chosen one.
    if (!IsPluginPPrefFileValid(file)) return;
    if (EditPluginSetting(file)) EditPluginScript(file);
}

bool EditPluginSetting(const FolderItem& settingsFile) {
    if (!IsPluginPPrefFileValid(settingsFile)) return false;
    const std::optional<std::shared_ptr<PlanePrefs>> prefs = WaitForWorker<std::shared_ptr<PlanePrefs>>(
        "kavio-plugin", [settingsFile] { return std::make_shared<PlanePrefs>(settingsFile); });
    // An empty optional means the worker delivered no document, which the caller sees as not
    // confirmed.
    if (!prefs) return false;
    KSGraphicsPluginSettingEditor editor;
    // Returns once the modal dialog has ended, or at once if the document is refused, so the
    // answer can be read on the next line.
    editor.InitWithPPref(*prefs);
    const bool ok = editor.UserSelectOk;
    editor.close();
    return ok;
}

void EditPluginScript(const FolderItem& settingsFile) {
    GraphicsPlugin plugin(settingsFile);
    if (!plugin.IsValid()) return;
    const Picture about = PicAbout();
    // The sample takes the size of the about picture: one of 320 by 240 gives a sample of 320 by
    // 240. With no about picture it is 200 by 200 and nothing is drawn on it here.
    Picture sample = MPicMng::NewMPicture(about ? about->Width() : 200, about ? about->Height() : 200, 32, 1, 1);
    if (about) PictureDrawing::DrawingContext(sample)->DrawPicture(about, 0, 0);
    plugin.OpenSettingWindow(sample);
}

bool IsPluginPPrefFileValid(const FolderItem& settingsFile) {
    if (settingsFile.IsNull()) return false;
    return GraphicsPlugin(settingsFile).IsValid();
}

} // namespace kavio::KSGraphicsPluginMng
