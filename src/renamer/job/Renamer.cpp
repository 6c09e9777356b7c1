#include "renamer/job/Renamer.h"

#include "core/errors/ErrMng.h"
#include "renamer/job/RenamerNames.h"
#include "renamer/rules/RenamerStatement.h"
#include "renamer/rules/RuleText.h"
#include "runtime/files/FileSys.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <cerrno>
#include <fcntl.h>

namespace kavio {

namespace {

const QString kSender = QStringLiteral("Renamer");

Renamer::WindowMaker& FileListMaker() {
    static Renamer::WindowMaker maker;
    return maker;
}

Renamer::WindowMaker& EditorMaker() {
    static Renamer::WindowMaker maker;
    return maker;
}

RenamerErrorRef Stop(const QString& text) {
    return std::make_shared<const RenamerError>(3, 0, text);
}

void RunHook(const TaskRef& hook, const Variant& param = Variant()) {
    if (hook) hook->Run(param);
}

// The pieces of a name split at its periods: the last one is the extension
// when there are two or more.
QByteArray ExtensionOf(const QByteArray& name) {
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? QByteArray() : name.mid(dot + 1);
}

// The folder of each entry, opened once, for the lookups and the renames.
class OpenFolders {
public:
    explicit OpenFolders(FileSys& sys) : sys_(sys) {}
    ~OpenFolders() {
        for (const int fd : fds_) sys_.Close(fd);
    }
    // The open folder, or -1 with the error (also for the nil item).
    int Get(const FolderItem& folder, int* error) {
        if (folder.IsNull()) return *error = ENOENT, -1;
        const auto it = fds_.constFind(folder.PathBytes());
        if (it != fds_.constEnd()) return *it;
        int fd = -1;
        *error = sys_.OpenAt(AT_FDCWD, folder.PathBytes().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0, &fd);
        if (*error) return -1;
        fds_.insert(folder.PathBytes(), fd);
        return fd;
    }

private:
    FileSys& sys_;
    QHash<QByteArray, int> fds_;
};

} // namespace

RenamerRef Renamer::New(const QList<FolderItem>& files) {
    RenamerRef job(new Renamer());
    for (const FolderItem& file : files) job->AddFile(file);
    return job;
}

void Renamer::AddFile(const FolderItem& file) {
    if (file.IsNull()) return;
    entries_.push_back(std::make_shared<RenamerEntry>(file));
}

RenamerEntryRef Renamer::GetEntryAtIndex(int64_t index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return entries_[size_t(index)];
}

void Renamer::SetScript(const QString& script) {
    if (script == lastScript_) return;
    lastScript_ = script;
    if (script.isEmpty()) return;
    for (const RenamerEntryRef& entry : entries_) entry->Update(nullptr);
    RenamerStatement statement(script);
    if (statement.CompileErr) {
        RunHook(OnCompileErr, Variant(std::const_pointer_cast<RenamerError>(statement.CompileErr)));
        RunHook(OnFinish);
        return;
    }
    OpenFolders folders(FileSys::Real());
    for (const RenamerEntryRef& entry : entries_) {
        entry->Update(&statement);
        if (!RenamerNames::IsUtf8(entry->GetOrgName()))
            entry->ReportError(Stop(QStringLiteral("現在の名前がUTF-8ではないため変更できません")));
        int error = 0;
        PrSetValidFileName(*entry, folders.Get(entry->file_.Parent(), &error));
        entry->ReportError(PrDoNamingValidation(entry->GetNewName()));
        RunHook(OnUpdate, Variant(entry));
    }
    StopSharedNames();
    RunHook(OnFinish);
}

void Renamer::PrSetValidFileName(RenamerEntry& entry, int folderFd) {
    const QByteArray name = entry.GetNewName();
    const FolderItem& file = entry.file_;
    const QByteArray present = file.NameBytes();
    QByteArray extension = ExtensionOf(name);
    QByteArray body = name.left(name.size() - extension.size() - (name.contains('.') ? 1 : 0));
    if (name == present) return;
    QString note;
    if (ShouldSaveExtension) {
        const QByteArray kept = ExtensionOf(present);
        if (!kept.isEmpty() && !RuleText::Equal(kept, extension)) {
            body = name;
            extension = kept;
            note = QStringLiteral("オリジナルの拡張子を保護しました。");
        }
    }
    const QString colonNote = QStringLiteral("ファイル名に半角コロンがあったため置き換えました。");
    for (QByteArray* part : {&body, &extension}) {
        if (!part->contains(':')) continue;
        part->replace(':', '_');
        note = colonNote;
    }
    const QByteArray asked = extension.isEmpty() ? body : body + '.' + extension;
    // A name no folder can hold is not looked up: the test stops it.
    const QByteArray found =
        RenamerNames::Usable(asked) ? RenamerNames::FreeName(folderFd, body, extension, file) : asked;
    if (found != asked) note = QStringLiteral("名前の重複を避けるため末尾に番号を付加しました。");
    entry.SetNameNew(found, note);
}

RenamerErrorRef Renamer::PrDoNamingValidation(const QByteArray& name) const {
    return RenamerNames::Validate(name);
}

void Renamer::StopSharedNames() {
    QHash<QByteArray, const RenamerEntry*> taken; // folder + "/" + name -> the entry that gets it
    for (const RenamerEntryRef& entry : entries_) {
        if (entry->IsBlocked()) continue;
        const QByteArray key = entry->file_.Parent().PathBytes() + '/' + entry->GetNewName();
        const auto it = taken.constFind(key);
        if (it == taken.constEnd()) {
            taken.insert(key, entry.get());
            continue;
        }
        entry->ReportError(Stop(QStringLiteral("「") + QFile::decodeName((*it)->GetOrgName()) +
                                QStringLiteral("」も同じ名前になるため変更できません")));
    }
}

Renamer::Outcome Renamer::Execute(bool) {
    Outcome outcome;
    if (lastScript_.isEmpty()) return outcome;
    FileSys& sys = sys_ ? *sys_ : FileSys::Real();
    OpenFolders folders(sys);
    for (const RenamerEntryRef& entry : entries_) {
        if (entry->IsBlocked()) continue;
        const QByteArray name = entry->GetNewName();
        const QByteArray present = entry->file_.NameBytes();
        if (name == present) continue;
        const FolderItem folder = entry->file_.Parent();
        int error = 0;
        const int fd = folders.Get(folder, &error);
        if (fd >= 0) error = RenamerNames::RenameInFolder(sys, fd, present, name);
        if (error) {
            entry->ReportError(Stop(RenamerNames::FailureText(error)));
            ++outcome.failed;
            continue;
        }
        entry->file_ = folder.ChildBytes(name);
        ++outcome.renamed;
    }
    return outcome;
}

void Renamer::SetWindowMakers(WindowMaker fileList, WindowMaker editor) {
    FileListMaker() = std::move(fileList);
    EditorMaker() = std::move(editor);
}

void Renamer::OpenFileListWindow() {
    OpenWindow(flWindow_, FileListMaker(), "OpenFileListWindow");
}

void Renamer::OpenEditorWindow() {
    OpenWindow(editorWindow_, EditorMaker(), "OpenEditorWindow");
}

void Renamer::OpenWindow(QPointer<QWidget>& held, const WindowMaker& maker, const char* which) {
    if (held && held->isVisible()) {
        held->raise();
        held->activateWindow();
        return;
    }
    // A window closed by its close box is not shown again.
    if (held) held->deleteLater();
    held.clear();
    const RenamerRef self = weak_from_this().lock();
    QWidget* window = maker && self ? maker() : nullptr;
    auto* bound = dynamic_cast<RenamerJobWindow*>(window);
    if (!bound) {
        delete window;
        ErrMng::LogError(kSender, QString::fromLatin1(which) + QStringLiteral(": no window"));
        return;
    }
    held = window;
    bound->InitWithRenamer(self);
}

void Renamer::CloseEditorWindow() {
    CloseWindow(editorWindow_);
}

void Renamer::CloseFileListWindow() {
    CloseWindow(flWindow_);
}

void Renamer::CloseWindow(QPointer<QWidget>& held) {
    const QPointer<QWidget> window = held;
    held.clear();
    if (window) window->close();
}

} // namespace kavio
