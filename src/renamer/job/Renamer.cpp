#include "renamer/job/Renamer.h"

#include "core/errors/ErrMng.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "tasks/AppQuitLocker.h"
#include "platform/desktop/Trash.h"
#include "renamer/job/RenamerNames.h"
#include "renamer/rules/RenamerStatement.h"
#include "renamer/rules/RuleText.h"
#include "runtime/files/FileSys.h"
#include "runtime/files/ItemMoves.h"
#include "widgets/windows/WindowFront.h"

#include <QtCore/QFile>
#include <algorithm>
#include <cerrno>
#include <map>
#include <string_view>
#include <unordered_map>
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
QByteArrayView ExtensionOf(QByteArrayView name) {
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? QByteArrayView() : name.sliced(dot + 1);
}

// The path of a file's folder (FolderItem::Parent), as a view of the
// file's path: empty for the nil item and the root.
QByteArrayView FolderOf(const FolderItem& file) {
    const QByteArray& path = file.PathBytes();
    if (path.isEmpty() || path == "/") return {};
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArrayView("/") : QByteArrayView(path).first(slash);
}

// The name of a file (FolderItem::NameBytes), as a view of its path.
QByteArrayView NameOf(const FolderItem& file) {
    const QByteArray& path = file.PathBytes();
    return QByteArrayView(path).sliced(path.lastIndexOf('/') + 1);
}

// The folder of each entry, opened once, for the lookups and the renames
// (and, with `listNames`, listed once for the lookups). The entries of a job
// mostly share one folder: the last one asked for is answered without a
// lookup.
class OpenFolders {
public:
    explicit OpenFolders(FileSys& sys, bool listNames = false) : sys_(sys), listNames_(listNames) {}
    ~OpenFolders() {
        for (const auto& [path, opened] : fds_)
            if (opened.fd >= 0) sys_.Close(opened.fd);
    }
    // The open folder of the path, or -1 with the error (also for none).
    int Get(QByteArrayView folder, int* error) {
        if (folder.isEmpty()) return *error = ENOENT, -1;
        if (last_ && last_->path == folder) return *error = last_->error, last_->fd;
        const QByteArray path = folder.toByteArray();
        auto it = fds_.find(path);
        if (it == fds_.end()) {
            Opened opened;
            opened.path = path;
            opened.error = sys_.OpenAt(AT_FDCWD, path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0, &opened.fd);
            if (opened.error) opened.fd = -1;
            if (listNames_ && opened.fd >= 0) opened.names = std::make_shared<RenamerNames::FolderNames>(opened.fd);
            it = fds_.emplace(path, opened).first;
        }
        last_ = &it->second;
        return *error = last_->error, last_->fd;
    }
    // The listing of the folder Get answered last; null without one.
    const RenamerNames::FolderNames* LastNames() const { return last_ ? last_->names.get() : nullptr; }

private:
    struct Opened {
        QByteArray path;
        int fd = -1;
        int error = 0;
        std::shared_ptr<const RenamerNames::FolderNames> names;
    };
    FileSys& sys_;
    const bool listNames_;
    std::map<QByteArray, Opened> fds_;
    const Opened* last_ = nullptr; // stays valid: the map's nodes do not move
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

Renamer::Renamer() = default;
Renamer::~Renamer() = default;

void Renamer::SetScript(const QString& script) {
    if (script == lastScript_) return;
    lastScript_ = script;
    ++preview_; // a look still running is answered for nothing
    previewing_ = false;
    waiting_.reset();
    if (script.isEmpty()) return;
    auto statement = std::make_unique<RenamerStatement>(script);
    // Every entry is reset first, so that a script that does not compile,
    // or a recomputation that ends early, leaves none with its old name.
    // Without a hook to look at the entries meanwhile, they are reset when
    // the recomputation fails.
    const bool resetFirst = statement->CompileErr || OnUpdate;
    if (resetFirst)
        for (const RenamerEntryRef& entry : entries_) entry->Update(nullptr, {});
    if (statement->CompileErr) {
        RunHook(OnCompileErr, Variant(std::const_pointer_cast<RenamerError>(statement->CompileErr)));
        RunHook(OnFinish);
        return;
    }
    if (!statement->ReadsFacts()) {
        MakeNames(*statement, nullptr, resetFirst);
        return;
    }
    // The size and the dates are the files' facts: a worker reads them, and
    // the names are made from them once they are in.
    previewing_ = true;
    waiting_ = std::move(statement);
    std::vector<FolderItem> files;
    files.reserve(entries_.size());
    for (const RenamerEntryRef& entry : entries_) files.push_back(entry->file_);
    StartDetachedBackgroundThread("kavio-rename-facts", [job = weak_from_this(), look = preview_,
                                                         files = std::move(files), resetFirst]() mutable {
        std::vector<FileStat> facts;
        facts.reserve(files.size());
        for (const FolderItem& file : files) facts.push_back(file.Stat());
        MainThreadCallbackExecutor::Post([job = std::move(job), look, facts = std::move(facts), resetFirst] {
            const RenamerRef self = job.lock();
            if (!self || self->preview_ != look || !self->waiting_) return;
            const std::unique_ptr<RenamerStatement> statement = std::move(self->waiting_);
            self->MakeNames(*statement, &facts, resetFirst);
        });
    });
}

void Renamer::MakeNames(RenamerStatement& statement, const std::vector<FileStat>* facts, bool resetFirst) {
    std::vector<NameLookup> lookups;
    lookups.reserve(entries_.size());
    try {
        RecomputeEntries(statement, facts, lookups);
    } catch (...) {
        previewing_ = false;
        if (!resetFirst)
            for (const RenamerEntryRef& entry : entries_) entry->Update(nullptr, {});
        throw;
    }
    if (std::none_of(lookups.begin(), lookups.end(), [](const NameLookup& l) { return l.look; })) {
        previewing_ = false;
        TakeNames(lookups);
        return;
    }
    previewing_ = true;
    StartDetachedBackgroundThread("kavio-rename-look", [job = weak_from_this(), look = preview_,
                                                        lookups = std::move(lookups)]() mutable {
        LookUpNames(lookups);
        MainThreadCallbackExecutor::Post([job = std::move(job), look, lookups = std::move(lookups)] {
            const RenamerRef self = job.lock();
            if (!self || self->preview_ != look) return;
            self->previewing_ = false;
            self->TakeNames(lookups);
        });
    });
}

void Renamer::RecomputeEntries(RenamerStatement& statement, const std::vector<FileStat>* facts,
                               std::vector<NameLookup>& lookups) {
    // Each name is made aside: the entries show what they held until the
    // looks are taken. With facts, the entries they were read for: one
    // added meanwhile keeps what it holds.
    const size_t count = facts ? std::min(entries_.size(), facts->size()) : entries_.size();
    const FileStat none;
    for (size_t i = 0; i < count; ++i) {
        const RenamerEntryRef& entry = entries_[i];
        RenamerEntry made(entry->file_);
        made.Update(&statement, facts ? (*facts)[i] : none);
        if (!RenamerNames::IsUtf8(NameOf(made.file_)))
            made.ReportError(Stop(QStringLiteral("現在の名前がUTF-8ではないため変更できません")));
        NameLookup lookup = PrPlanValidFileName(made);
        lookup.made = std::move(made.nameNew_);
        lookup.errors = std::move(made.errs_);
        lookups.push_back(std::move(lookup));
    }
}

Renamer::NameLookup Renamer::PrPlanValidFileName(const RenamerEntry& entry) const {
    NameLookup lookup;
    const QByteArray name = entry.GetNewName();
    const FolderItem& file = entry.file_;
    lookup.file = file;
    if (QByteArrayView(name) == NameOf(file)) return lookup;
    QByteArray extension = ExtensionOf(name).toByteArray();
    QByteArray body = name.left(name.size() - extension.size() - (name.contains('.') ? 1 : 0));
    // Whether the name asked for is still `name` as it stands.
    bool asMade = !extension.isEmpty();
    QString note;
    if (ShouldSaveExtension) {
        const QByteArray kept = ExtensionOf(NameOf(file)).toByteArray();
        if (!kept.isEmpty() && !RuleText::Equal(kept, extension)) {
            body = name;
            extension = kept;
            asMade = false;
            note = QStringLiteral("オリジナルの拡張子を保護しました。");
        }
    }
    const QString colonNote = QStringLiteral("ファイル名に半角コロンがあったため置き換えました。");
    for (QByteArray* part : {&body, &extension}) {
        if (!part->contains(':')) continue;
        part->replace(':', '_');
        asMade = false;
        note = colonNote;
    }
    lookup.asked = asMade ? name : (extension.isEmpty() ? body : body + '.' + extension);
    lookup.found = lookup.asked;
    // A name no folder can hold is not looked up: the test stops it.
    lookup.look = RenamerNames::Usable(lookup.asked);
    lookup.adjust = true;
    lookup.body = std::move(body);
    lookup.extension = std::move(extension);
    lookup.note = note;
    return lookup;
}

void Renamer::LookUpNames(std::vector<NameLookup>& lookups) {
    OpenFolders folders(FileSys::Real(), true);
    for (NameLookup& lookup : lookups) {
        if (!lookup.look) continue;
        int error = 0;
        const int folderFd = folders.Get(FolderOf(lookup.file), &error);
        lookup.found = RenamerNames::FreeNameFor(folderFd, folders.LastNames(), lookup.asked, lookup.body,
                                                 lookup.extension, lookup.file);
    }
}

void Renamer::TakeNames(const std::vector<NameLookup>& lookups) {
    for (size_t i = 0; i < lookups.size() && i < entries_.size(); ++i) {
        const RenamerEntryRef& entry = entries_[i];
        const NameLookup& lookup = lookups[i];
        entry->nameNew_ = lookup.made;
        entry->errs_ = lookup.errors;
        if (lookup.adjust)
            entry->SetNameNew(lookup.found, lookup.found != lookup.asked
                                                ? QStringLiteral("名前の重複を避けるため末尾に番号を付加しました。")
                                                : lookup.note);
        entry->ReportError(PrDoNamingValidation(entry->GetNewName()));
        RunHook(OnUpdate, Variant(entry));
    }
    StopSharedNames();
    RunHook(OnFinish);
}

RenamerErrorRef Renamer::PrDoNamingValidation(const QByteArray& name) const {
    return RenamerNames::Validate(name);
}

void Renamer::StopSharedNames() {
    // Per folder, each name given so far and the entry that gets it (the
    // names are views of the entries' own). The entries mostly share one
    // folder: the last one is found without a lookup.
    using Names = std::unordered_map<std::string_view, const RenamerEntry*>;
    std::map<QByteArray, Names> folders;
    QByteArrayView lastFolder;
    Names* taken = nullptr;
    for (const RenamerEntryRef& entry : entries_) {
        if (entry->IsBlocked()) continue;
        const QByteArrayView folder = FolderOf(entry->file_);
        if (!taken || folder != lastFolder) {
            const bool first = folders.empty();
            taken = &folders[folder.toByteArray()];
            if (first) taken->reserve(entries_.size());
            lastFolder = folder;
        }
        const QByteArray& name = entry->GetNewName();
        const auto [it, added] = taken->emplace(std::string_view(name.constData(), size_t(name.size())), entry.get());
        if (added) continue;
        entry->ReportError(Stop(QStringLiteral("「") + QFile::decodeName(it->second->GetOrgName()) +
                                QStringLiteral("」も同じ名前になるため変更できません")));
    }
}

std::vector<Renamer::Step> Renamer::PlanSteps() const {
    std::vector<Step> steps;
    // Names whose folders were not yet looked at are not renamed to.
    if (lastScript_.isEmpty() || previewing_) return steps;
    for (const RenamerEntryRef& entry : entries_) {
        if (entry->IsBlocked()) continue;
        const QByteArray name = entry->GetNewName();
        if (name == entry->file_.NameBytes()) continue;
        steps.push_back({entry, entry->file_, name, 0});
    }
    return steps;
}

void Renamer::RunSteps(FileSys& sys, std::vector<Step>& steps) {
    OpenFolders folders(sys);
    for (Step& step : steps) {
        const QByteArray present = step.file.NameBytes();
        int error = 0;
        const int fd = folders.Get(FolderOf(step.file), &error);
        // In a trash, a name another item's entry holds is taken: the item
        // keeps its own entry.
        if (fd >= 0 && desktop::TrashEntryTaken(step.file.Parent(), step.name)) error = EEXIST;
        if (fd >= 0 && !error) error = RenamerNames::RenameInFolder(sys, fd, present, step.name);
        step.error = error;
        if (error) continue;
        const FolderItem renamed = step.file.Parent().ChildBytes(step.name);
        desktop::TrashItemMoved(step.file, renamed);
        ItemMoves::Tell(step.file, renamed);
    }
}

Renamer::Outcome Renamer::ApplySteps(const std::vector<Step>& steps) {
    Outcome outcome;
    for (const Step& step : steps) {
        if (step.error) {
            step.entry->ReportError(Stop(RenamerNames::FailureText(step.error)));
            ++outcome.failed;
            continue;
        }
        step.entry->file_ = step.file.Parent().ChildBytes(step.name);
        ++outcome.renamed;
    }
    return outcome;
}

Renamer::Outcome Renamer::Execute(bool) {
    std::vector<Step> steps = PlanSteps();
    RunSteps(sys_ ? *sys_ : FileSys::Real(), steps);
    return ApplySteps(steps);
}

void Renamer::ExecuteLater(std::function<void(Outcome)> then) {
    std::vector<Step> steps = PlanSteps();
    if (steps.empty()) {
        if (then) then(Outcome());
        return;
    }
    executing_ = true;
    FileSys* sys = sys_;
    // The batch holds the quit until it is done and its outcome taken in.
    StartDetachedBackgroundThread("kavio-rename", [self = shared_from_this(), steps = std::move(steps), sys,
                                                   then = std::move(then), quitLock = AppQuitLocker::Create()]() mutable {
        RunSteps(sys ? *sys : FileSys::Real(), steps);
        // The job is let go on the main thread, where its windows are.
        MainThreadCallbackExecutor::Post([self = std::move(self), steps = std::move(steps), then = std::move(then),
                                          quitLock = std::move(quitLock)] {
            self->executing_ = false;
            const Outcome outcome = self->ApplySteps(steps);
            if (then) then(outcome);
        });
    });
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
        WindowFront::ShowInFront(held);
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
