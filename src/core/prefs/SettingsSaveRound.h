// SettingsSaveRound: the saves of the settings and list files at quit, told
// as one. While a round is open, every settings or list file that could not
// be replaced (SafeSave, ItemFile) is noted; at the round's end the user is
// told once which files were left as they were, and why (a full disk as a
// full disk), where each save would otherwise report on its own or not at
// all. Rounds nest: the outermost one tells.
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
    // Notes a file that could not be replaced (once per file) while a round
    // is open; nothing otherwise.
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
