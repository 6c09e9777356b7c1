// SettingsSaveRound: every settings or list file that could not be replaced
// (SafeSave, ItemFile) is told to the user once, with why (a full disk as a
// full disk) and which files were left as they were. While a round is open
// (the saves at quit, one change of a pick-up list) the failures are noted
// and told together when the round ends; rounds nest: the outermost one
// tells. A failure noted with no round open is a round of its own: told at
// once (a worker's on the main thread, the worker going on). A writer leaves
// the telling to this: it does not tell of a failed write itself.
//
// Main thread for the round and Tell; NoteFailure from any thread.
#pragma once

#include <QtCore/QString>
#include <vector>

namespace kavio {

class SettingsSaveRound {
public:
    struct Failure {
        QString path; // the file left as it was
        int err = 0;  // the errno value of the call that failed, or 0
        QString why;  // the writer's text
    };

    SettingsSaveRound();
    // Ends the round; the outermost one tells of what it noted (Tell).
    ~SettingsSaveRound();
    SettingsSaveRound(const SettingsSaveRound&) = delete;
    SettingsSaveRound& operator=(const SettingsSaveRound&) = delete;

    // Whether a round is open: a save then leaves the telling to it.
    static bool IsOpen();
    // Notes a file that could not be replaced: for the open round (once per
    // file), or, with none open, tells of it now.
    static void NoteFailure(const QString& path, int err, const QString& why);
    // What the open rounds noted so far.
    static std::vector<Failure> Failures();

    // The one message for the failures, when there are any: "The settings
    // could not be saved.", why, and the files left as they were.
    static void Tell(const std::vector<Failure>& failures);
    // Its explanation.
    static QString Explanation(const std::vector<Failure>& failures);
};

} // namespace kavio
