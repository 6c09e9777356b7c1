// A table of folder-window commands that records every call as text
// ("PasteImg(vif, false)", "nil" for a missing controller) and answers as
// told, installed as the current table while it lives.
#pragma once

#include "coreimage/filters/ZbCIFilter.h"
#include "folderview/commands/ofi/ViewerOFIOperations.h"
#include "picture/edit/PicEditTask.h"
#include "picture/edit/TPicEditTurn.h"

#include <QtCore/QStringList>
#include <type_traits>

namespace kavio::window_test {

// Building the object copies the current table into old_ and puts its own in place; destruction
// writes the copy back. The entries are lambdas that append one line to calls and then answer from
// the public fields or with a new turn, so a test sets the fields, triggers a command and compares
// calls. Since the lambdas hold this, the object must stay where it was built and outlive any copy
// of its table. Nested recorders must end in reverse order, or an outer one's table comes back
// after its end.
class OperationsRecorder {
public:
    using Table = ViewerOFIOperations::Table;
    using Viewer = ViewerOFIOperations::Viewer;

    // old_ is filled in the initializer list, before the body overwrites the current table; read
    // later, it would hold the recorder's own entries.
    OperationsRecorder() : old_(ViewerOFIOperations::Current()) { ViewerOFIOperations::Current() = Make(); }
    ~OperationsRecorder() { ViewerOFIOperations::Current() = old_; }
    OperationsRecorder(const OperationsRecorder&) = delete;
    OperationsRecorder& operator=(const OperationsRecorder&) = delete;

    QStringList calls;
    bool answer = true;            // what the Boolean commands answer
    FolderItem chosenFolder;       // what the go-to-folder dialog answers
    // Shared ownership keeps the task alive for checks after the caller has dropped it. Each post
    // replaces it, and a null task leaves it null.
    std::shared_ptr<PicEditTask> posted; // the last task posted

private:
    static QString V(const Viewer& viewer) { return viewer ? QStringLiteral("vif") : QStringLiteral("nil"); }
    static QString B(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

    void Note(const QString& call) { calls << call; }
    // A command on the viewer alone, answering `answer` where it answers.
    template <class R>
    std::function<R(const Viewer&)> On(const char* name) {
        // Only the pointer in name is captured, not the text, so name must outlive the table; the
        // string literals passed in Make do.
        return [this, name](const Viewer& viewer) {
            Note(QString::fromLatin1(name) + QLatin1Char('(') + V(viewer) + QLatin1Char(')'));
            // For void the return is discarded at compile time. Otherwise answer is read when the
            // command runs, so a test may change it between two calls.
            if constexpr (!std::is_void_v<R>) return answer;
        };
    }

    Table Make() {
        Table t;
        t.PasteImg = [this](const Viewer& v, bool s) {
            Note(QStringLiteral("PasteImg(%1, %2)").arg(V(v), B(s)));
            return answer;
        };
        t.AddtoFavorite = On<void>("AddtoFavorite");
        t.DelFromPickup = On<bool>("DelFromPickup");
        t.ShowInFinder = On<void>("ShowInFinder");
        t.SetLabel = [this](const Viewer& v, int64_t label) { Note(QStringLiteral("SetLabel(%1, %2)").arg(V(v)).arg(label)); };
        t.CreateFolder = On<bool>("CreateFolder");
        t.Open = [this](const Viewer& v, bool tabs) { Note(QStringLiteral("Open(%1, %2)").arg(V(v), B(tabs))); };
        t.QuickLook = On<void>("QuickLook");
        t.ShowRoot = On<void>("ShowRoot");
        t.TrashAll = On<bool>("TrashAll");
        t.Duplicate = On<bool>("Duplicate");
        t.CreateIcon = On<bool>("CreateIcon");
        t.SlideShow = On<void>("SlideShow");
        t.SetViewerAsDefault = On<void>("SetViewerAsDefault");
        t.Info_Open = [this] { Note(QStringLiteral("Info_Open()")); };
        t.Info_Close = [this] { Note(QStringLiteral("Info_Close()")); };
        t.GoFolder = [this](const Viewer& v) {
            Note(QStringLiteral("GoFolder(%1)").arg(V(v)));
            return chosenFolder;
        };
        t.ExchangeTo = [this](const Viewer& v, const QString& code) {
            // Both texts go in with one arg call, so a "%1" inside code is kept as it is and not
            // replaced in a second round.
            Note(QStringLiteral("ExchangeTo(%1, %2)").arg(V(v), code));
            return answer;
        };
        t.CreateHTML = On<void>("CreateHTML");
        t.ExportPicture = On<void>("ExportPicture");
        t.PrintSelection = On<void>("PrintSelection");
        t.PrintKavioFolder = On<void>("PrintKavioFolder");
        t.OpenRenamer = On<void>("OpenRenamer");
        t.PostPicEditTask = [this](const Viewer& v, const std::shared_ptr<PicEditTask>& task, bool settingFirst) {
            // Kept whatever answer says: a refused post can be examined too. The task is not run
            // here.
            posted = task;
            Note(QStringLiteral("PostPicEditTask(%1, %2, %3)")
                     .arg(V(v), task ? task->FullTypeName() : QStringLiteral("nil"), B(settingFirst)));
            return answer;
        };
        t.NewCoreImageFilterTask = [this](MivoImgEditor* editor, const ViewerOFIOperations::CIFilterRef& filter) {
            Note(QStringLiteral("NewCoreImageFilterTask(%1, %2)")
                     .arg(editor ? QStringLiteral("editor") : QStringLiteral("nil"),
                          filter ? filter->FullTypeName() : QStringLiteral("nil")));
            // A fresh turn comes back even for a null editor or filter, and answer has no
            // influence on it.
            return std::make_shared<TPicEditTurn>();
        };
        t.NewPluginTask = [this](int64_t index) {
            Note(QStringLiteral("NewPluginTask(%1)").arg(index));
            return std::make_shared<TPicEditTurn>();
        };
        return t;
    }

    Table old_;
};

} // namespace kavio::window_test
