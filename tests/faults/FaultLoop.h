// FaultLoop: an operation a user makes, run again and again with its n-th
// write-path call failing (ENOSPC, a full disk; EIO, a broken one), for
// every n its clean run makes (a sample of them where they are many), as
// storage software tests its journal. The calls fail through FaultShim (the
// library this test program is started with, LD_PRELOAD); without it the
// loop reports that and runs nothing.
//
// After every run the folders are held to the rule every write keeps:
// - each item is whole: it holds what it held before, or what the clean
//   run left there; nothing else is left (no half-written file, no
//   temporary of ours);
// - in each unit of the operation (a file and what it becomes: its new
//   form, its trash entry) the items as they were before are all there, or
//   the items as the clean run left them are all there;
// - when the folders are not as the clean run left them, the user was told.
//
// Main thread (the operations drive windows and wait for their tasks).
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kavio::faults {

// The shim's controls, found in the process when it was loaded.
namespace Shim {
bool Loaded();
// From now on the n-th call under the folders fails with `err` (with
// `sticky`, also every later call that takes room); the count starts afresh.
void Arm(const QList<QByteArray>& folders, long nth, int err, bool sticky = false);
// Counts the calls under the folders, failing none.
void CountOnly(const QList<QByteArray>& folders);
void Disarm();
long Calls();
long Failures();
// The first call made to fail: "rename /a/.kavio-new-x -> /a/b.png".
QString FirstFailed();
// Counts the calls under the folders, failing none, and records each, in
// order, as FirstFailed names one.
void Record(const QList<QByteArray>& folders);
// The calls recorded since the last Record.
QStringList Recorded();
} // namespace Shim

// Every item below the roots, by path: "file <sha-256 of what it holds>",
// "folder", "link <target>". `normalise` may change what a file holds
// before it is summed (a date that differs from run to run).
using Tree = std::map<QByteArray, QByteArray>;
using Normaliser = std::function<QByteArray(const QByteArray& path, const QByteArray& bytes)>;
Tree Snapshot(const QList<QByteArray>& roots, const Normaliser& normalise = nullptr);

// Removes everything below the folder (the folder stays).
void Empty(const QByteArray& folder);

struct Operation {
    QString name;
    // The folders the faults go to and the rule looks at.
    QList<QByteArray> roots;
    // Puts the files as they are before the operation (before every run).
    std::function<void()> setup;
    // Does what the user does; returns once all it led to has ended.
    std::function<void()> run;
    // Whether the user was told of a failure during the last run.
    std::function<bool()> told;
    // The unit an item belongs to (by its path); nullptr: one unit.
    std::function<QByteArray(const QByteArray& path)> unit;
    Normaliser normalise;
    // Items of ours that may stay as they were, untold, once the user's
    // files reached their new state (bookkeeping whose removal failed);
    // nullptr: none.
    std::function<bool(const QByteArray& path)> mayStay;
};

struct Sample {
    // Runs of every n up to this many calls; above it, `spread` runs spread
    // over the calls in between, and the last `tail` calls.
    long all = 60;
    long spread = 30;
    long tail = 10;
    std::vector<int> errnos = {28 /* ENOSPC */, 5 /* EIO */};
    // Also a full disk that stays full from the n-th call on.
    bool sticky = true;
};

struct Outcome {
    long calls = 0;      // write-path calls of the clean run
    int runs = 0;        // faulted runs made
    std::vector<std::string> faults; // one line per broken rule
};

// The n to fail for a clean run of `calls` calls.
std::vector<long> Ns(long calls, const Sample& sample);

// The rule, for one run: the problems found (none: kept).
std::vector<std::string> Check(const Tree& before, const Tree& clean, const Tree& after, bool told,
                               const std::function<QByteArray(const QByteArray&)>& unit,
                               const std::function<bool(const QByteArray&)>& mayStay = nullptr);

Outcome RunFaultLoop(const Operation& op, const Sample& sample = Sample());

} // namespace kavio::faults
