// TKavioFolderHTMLPage: exports the pictures of a folder as a small web site.
// It copies the template site ("HTML" in the user's library when there is
// one, else the shipped one) into a new destination folder, puts the folder's
// name into index.html ("<def:title>"), writes one record per picture into
// gallery/imgdb.js ("<def:imgdb>"):
//
//   List.Add('<name>','gallery/thumb/<n>.jpg','gallery/img/<n>.jpg','');
//
// records joined by one CR, and writes each picture upright as
// gallery/img/<n>.jpg and a 100 x 100 thumbnail as gallery/thumb/<n>.jpg
// (JPEG, quality 80, transparency and margins white); it makes those two
// folders itself, so a template needs no empty folders. When it succeeds the
// site folder opens in a folder window. The destination folder is made by
// the task: one that exists when the task runs (another export to the same
// name came first) is never written into.
//
// Names are escaped where they land: the folder's name as HTML text, each
// display name as a JavaScript string (backslash, quotes, CR, LF, U+2028,
// U+2029 and "</"), so that no file name can end the string or the script.
//
// The page's language ("<def:lang>" in index.html) is the interface's. Every
// file is read and written by the bytes of its name: a folder or a picture
// whose name is not UTF-8 is exported like any other.
//
// Progress: 5 after the copy, 10 after the index, 25 after the records, then
// base + (n + 1) / count x 70 after picture n, 100 at the end. Codes: 100
// when a step fails (no template, the destination not made, index.html or
// gallery/imgdb.js missing or not written) or the run is cancelled (checked
// before each picture; pictures written stay); 10000 when the destination
// was refused (it existed when the task ran, or nothing
// was given) or a picture could not be saved. A failed run removes the site
// folder it made, with all it had written there; a folder it did not make is
// never touched. A picture that cannot be read (empty, not a picture, too
// large) or that vanished is left out: no files, no record, a log line; the
// site is still made.
//
// Telling the user (TellWhenFinished): a failed run says why; a run that
// left pictures out names them with their reasons; a cancelled run says
// nothing.
//
// Threads: made on the main thread, run on a worker; the folder's items are
// read through its thread-safe accessors; the site is opened on the main
// thread. Progress, code and texts are the task's atomics and guarded texts.
#pragma once

#include "core/errors/LeftOutFiles.h"
#include "model/KavioFile.h"
#include "model/KavioFolder.h"
#include "runtime/FolderItem.h"
#include "tasks/Task.h"

#include <QtCore/QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace kavio {

class TKavioFolderHTMLPage : public Task {
public:
    static constexpr int ErrorStep = 100;
    static constexpr int ErrorRaised = 10000;

    // Keeps the destination and the folder only when both are given; asks
    // the disk nothing (a destination taken fails the run).
    TKavioFolderHTMLPage(const FolderItem& destination, const KavioFolderRef& folder);

    QString FullTypeName() const override { return QStringLiteral("TKavioFolderHTMLPage"); }

    // Shows, on the main thread once the run has ended, why it failed or
    // which pictures it left out.
    void TellWhenFinished();
    // The pictures left out by the run, with their reasons.
    const LeftOutFiles& LeftOut() const { return outcome_->leftOut; }
    // Why the run failed, as told to the user; empty when it did not.
    QString Failure() const { return outcome_->Failure(); }

    // The template site: "HTML" in the user's library, else the shipped one.
    static FolderItem DefaultTemplateFolder();
    // Another template (tests); nil restores the default.
    void SetTemplateFolder(const FolderItem& folder) { template_ = folder; }

    // The folder's name as HTML text.
    static QString EscapeHtmlText(const QString& text);
    // The text as the inside of a JavaScript string in quotes of either kind.
    static QString EscapeJsString(const QString& text);
    // The record of picture n.
    static QString Record(int n, const QString& displayName);

protected:
    Variant RunTask(const Variant& param) override;
    // Opens the finished site (on the main thread, later).
    virtual void OpenSite(const FolderItem& site);
    // After picture n was written and the progress set (worker thread).
    virtual void PictureDone(int n) { (void)n; }

private:
    bool CopyFile();
    bool CreateList();
    bool CreateIndex();
    bool CreateDB();
    bool CreateImg();
    // Writes gallery/imgdb.js with the records of the listed pictures: 0, or
    // the errno value of the write that failed.
    int WriteDB(const std::vector<bool>& listed);
    // Notes that a file of the site could not be read (writeError 0) or
    // written; false.
    bool Failed(const FolderItem& file, int writeError = 0);
    // Removes the site folder this run made, with everything in it.
    void RemoveSite();
    void GrowProgress(int by) { SetProgress(GetProgress() + by); }

    // What the user is told, shared with the finish callback.
    struct Outcome {
        LeftOutFiles leftOut;
        std::atomic<bool> canceled{false};
        void SetFailure(const QString& text); // the first one counts
        QString Failure() const;

    private:
        mutable std::mutex mutex;
        QString failure;
    };
    std::shared_ptr<Outcome> outcome_ = std::make_shared<Outcome>();
    QString dbTemplate_;

    FolderItem site_;
    bool siteMade_ = false; // site_ was made by this run
    KavioFolderRef targetKF_;
    FolderItem template_;
    FolderItem fIndex_, fDB_, dirImg_, dirThumb_;
    std::vector<KavioFileRef> targetKFL_;
};

} // namespace kavio
