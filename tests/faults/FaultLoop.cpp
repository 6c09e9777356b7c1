/*
 * Runs an operation once undisturbed to learn its write-path calls and the files it leaves, then
 * again for chosen calls with one made to fail, and judges what is on disk after each run. The
 * fault library is reached only through entry points looked up at run time, and its armed state is
 * shared by the whole process, so a run goes in a fixed order: set up, snapshot, arm, run, read
 * the failed call, disarm, snapshot, check. Trees of path and content summary are the common
 * currency: the check compares the tree before, the clean one and the one after a fault.
 */
#include "FaultLoop.h"

#include "support/FileTreeSupport.h"
#include "support/TestSupport.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <set>

namespace kavio::faults {

namespace Shim {

namespace {

// Looks among the libraries already loaded, so the program links without the fault library and
// gets null when it is absent. The cast is unchecked: F has to match the signature of the exported
// function.
template <class F> F* Find(const char* name) { return reinterpret_cast<F*>(dlsym(RTLD_DEFAULT, name)); }

using ArmFn = void(const char*, long, int, int);
using CountFn = void(const char*);
using VoidFn = void();
using LongFn = long();
using FirstFn = void(char*, size_t);

QByteArray Joined(const QList<QByteArray>& folders) {
    QByteArray out;
    for (const QByteArray& f : folders) out += (out.isEmpty() ? "" : ":") + f;
    return out;
}

} // namespace

// One entry point stands for the whole library. Ask this first: without the library the other
// functions do nothing or give 0 or empty results, which looks like an operation that made no
// calls.
bool Loaded() { return Find<ArmFn>("kavio_fault_arm") != nullptr; }

void Arm(const QList<QByteArray>& folders, long nth, int err, bool sticky) {
    if (auto* arm = Find<ArmFn>("kavio_fault_arm")) arm(Joined(folders).constData(), nth, err, sticky ? 1 : 0);
}

void CountOnly(const QList<QByteArray>& folders) {
    if (auto* count = Find<CountFn>("kavio_fault_count_only")) count(Joined(folders).constData());
}

// Ends recording as well as counting and failing, so one call closes whatever Arm, CountOnly or
// Record began.
void Disarm() {
    if (auto* disarm = Find<VoidFn>("kavio_fault_disarm")) disarm();
    if (auto* record = Find<void(int)>("kavio_fault_record")) record(0);
}

long Calls() {
    auto* calls = Find<LongFn>("kavio_fault_calls");
    return calls ? calls() : 0;
}

long Failures() {
    auto* failures = Find<LongFn>("kavio_fault_failures");
    return failures ? failures() : 0;
}

QString FirstFailed() {
    // Zero-filled, so a missing entry point gives an empty string.
    char text[8192] = {};
    if (auto* first = Find<FirstFn>("kavio_fault_first")) first(text, sizeof text);
    return QFile::decodeName(text);
}

void Record(const QList<QByteArray>& folders) {
    CountOnly(folders);
    if (auto* record = Find<void(int)>("kavio_fault_record")) record(1);
}

QStringList Recorded() {
    QStringList calls;
    auto* count = Find<LongFn>("kavio_fault_recorded_count");
    auto* one = Find<void(long, char*, size_t)>("kavio_fault_recorded");
    if (!count || !one) return calls;
    const long n = count();
    for (long i = 0; i < n; ++i) {
        char text[8192] = {};
        one(i, text, sizeof text);
        calls << QFile::decodeName(text);
    }
    return calls;
}

} // namespace Shim

// Maps each full path to a short text, so two states of the disk compare with ==. The roots
// themselves are left out; a folder or link counts by its kind or target, a file by its digest.
Tree Snapshot(const QList<QByteArray>& roots, const Normaliser& normalise) {
    Tree tree;
    for (const QByteArray& root : roots) {
        for (const auto& [rel, entry] : test::SnapshotTree(root, false, false)) {
            if (rel.isEmpty()) continue;
            const QByteArray path = root + '/' + rel;
            QByteArray what;
            switch (entry.kind) {
            case 'f': {
                QByteArray digest = entry.digest;
                // Content that differs from run to run, such as a deletion date, is hashed again
                // after normalising. A file that cannot be opened keeps the digest of its raw
                // bytes.
                if (normalise) {
                    QFile file(QFile::decodeName(path));
                    if (file.open(QIODevice::ReadOnly))
                        digest = QCryptographicHash::hash(normalise(path, file.readAll()), QCryptographicHash::Sha256)
                                     .toHex();
                }
                what = "file " + digest.left(16);
                break;
            }
            case 'd': what = "folder"; break;
            case 'l': what = "link " + entry.linkTarget; break;
            default: what = "other"; break;
            }
            tree[path] = what;
        }
    }
    return tree;
}

void Empty(const QByteArray& folder) {
    // Only the top names are removed, each with all below it; the folder itself stays.
    for (const QByteArray& rel : test::NamesUnder(folder))
        if (!rel.contains('/')) test::RemoveTree(folder + '/' + rel);
}

// Picks the calls to fail, numbered from 1. With all 10, spread 4 and tail 3, 100 calls give 1 to
// 3, then 21, 40, 59 and 78, then 98 to 100. Spread and tail together must not exceed all, or head
// goes below zero.
std::vector<long> Ns(long calls, const Sample& sample) {
    std::vector<long> ns;
    if (calls <= sample.all) {
        for (long n = 1; n <= calls; ++n) ns.push_back(n);
        return ns;
    }
    // The first calls (the operation's start), a spread over the middle, and
    // the last calls (its end: the renames, the removals).
    const long head = sample.all - sample.spread - sample.tail;
    for (long n = 1; n <= head; ++n) ns.push_back(n);
    // More calls than sample.all means middle is at least spread + 1, so the spread picks are
    // distinct and stay clear of both ends.
    const long middle = calls - sample.tail - head;
    for (long i = 1; i <= sample.spread; ++i) ns.push_back(head + i * middle / (sample.spread + 1));
    for (long n = calls - sample.tail + 1; n <= calls; ++n) ns.push_back(n);
    std::sort(ns.begin(), ns.end());
    ns.erase(std::unique(ns.begin(), ns.end()), ns.end());
    return ns;
}

namespace {

std::string Name(const QByteArray& path) { return QFile::decodeName(path).toStdString(); }

// The part of the tree in one unit.
Tree In(const Tree& tree, const QByteArray& key, const std::function<QByteArray(const QByteArray&)>& unit) {
    Tree out;
    for (const auto& [path, what] : tree)
        if (!unit || unit(path) == key) out.emplace(path, what);
    return out;
}

// Extra paths in outer are allowed, and an empty inner is held by any tree. So a unit that did not
// exist before can't be lost, only left behind or not told.
bool Holds(const Tree& outer, const Tree& inner) {
    for (const auto& [path, what] : inner) {
        const auto it = outer.find(path);
        if (it == outer.end() || it->second != what) return false;
    }
    return true;
}

} // namespace

std::vector<std::string> Check(const Tree& before, const Tree& clean, const Tree& after, bool told,
                               const std::function<QByteArray(const QByteArray&)>& unit,
                               const std::function<bool(const QByteArray&)>& mayStay) {
    std::vector<std::string> problems;
    // Path by path: each item found must be as before or as after the clean run. An item that is
    // gone is not seen here; the units below catch it.
    for (const auto& [path, what] : after) {
        const auto b = before.find(path);
        const auto c = clean.find(path);
        if ((b != before.end() && b->second == what) || (c != clean.end() && c->second == what)) continue;
        if (b == before.end() && c == clean.end())
            problems.push_back("left behind: " + Name(path) + " (" + what.toStdString() + ")");
        else
            problems.push_back("not whole: " + Name(path) + " holds neither what it held nor what it was to hold");
    }
    std::set<QByteArray> units;
    for (const Tree* tree : {&before, &clean, &after})
        for (const auto& entry : *tree) units.insert(unit ? unit(entry.first) : QByteArray());
    for (const QByteArray& key : units) {
        const Tree b = In(before, key, unit), c = In(clean, key, unit), a = In(after, key, unit);
        // One side must be whole by itself. A folder moved halfway, a.png at the new place and
        // b.jpg at the old, passes path by path but is lost as a unit.
        if (Holds(a, b) || Holds(a, c)) continue;
        std::string missing;
        for (const auto& [path, what] : b)
            if (!a.count(path) || a.at(path) != what) missing += " " + Name(path);
        problems.push_back("lost: neither what was there nor what was to be there is whole (gone or changed:" +
                           missing + ")");
    }
    // What is as the clean run left it, but for the items that may stay.
    Tree done = after;
    if (mayStay)
        std::erase_if(done, [&](const auto& entry) {
            // Dropped only if the clean run removed it and it is unchanged since before; a changed
            // or new item still counts as a difference.
            const auto b = before.find(entry.first);
            return !clean.count(entry.first) && b != before.end() && b->second == entry.second && mayStay(entry.first);
        });
    if (done != clean && !told) {
        std::string differs;
        for (const auto& [path, what] : clean)
            if (!done.count(path) || done.at(path) != what) differs += " " + Name(path);
        for (const auto& [path, what] : done)
            if (!clean.count(path)) differs += " +" + Name(path);
        // Differing trees put at least one name in differs, so substr(1) has a leading space to
        // cut. A plus marks an item the clean run did not leave.
        problems.push_back("not told: the operation did not do all it was to do (" + differs.substr(1) +
                           ") and the user heard nothing");
    }
    return problems;
}

Outcome RunFaultLoop(const Operation& op, const Sample& sample) {
    Outcome outcome;
    if (!Shim::Loaded()) {
        outcome.faults.push_back("the fault library is not loaded (start the program with LD_PRELOAD)");
        return outcome;
    }
    // The clean run: what the operation is to leave, and its calls.
    op.setup();
    const Tree before = Snapshot(op.roots, op.normalise);
    // Counting starts after the setup, so call numbers cover the operation alone.
    Shim::CountOnly(op.roots);
    op.run();
    outcome.calls = Shim::Calls();
    Shim::Disarm();
    const Tree clean = Snapshot(op.roots, op.normalise);
    if (clean == before) outcome.faults.push_back("the clean run changed nothing: the operation did not run");
    if (op.told()) outcome.faults.push_back("the clean run told of a failure");
    // Without a good clean run there is nothing to measure the faults against.
    if (!outcome.faults.empty()) return outcome;

    struct Mode {
        int err;
        bool sticky;
    };
    std::vector<Mode> modes;
    for (const int err : sample.errnos) modes.push_back({err, false});
    // A full disk stays full: here call n and all later ones fail.
    if (sample.sticky) modes.push_back({ENOSPC, true});
    for (const Mode& mode : modes) {
        for (const long n : Ns(outcome.calls, sample)) {
            op.setup();
            // Every run must start from the same tree, or Check would blame the operation for
            // differences the setup made.
            if (Snapshot(op.roots, op.normalise) != before) {
                outcome.faults.push_back("the setup does not make the same files again");
                return outcome;
            }
            Shim::Arm(op.roots, n, mode.err, mode.sticky);
            op.run();
            const QString failed = Shim::FirstFailed();
            Shim::Disarm();
            ++outcome.runs;
            const Tree after = Snapshot(op.roots, op.normalise);
            const std::string at = op.name.toStdString() + ", call " + std::to_string(n) + " of " +
                                   std::to_string(outcome.calls) + " failing with " + std::strerror(mode.err) +
                                   (mode.sticky ? " from then on" : "") + " (" + failed.toStdString() + "): ";
            // told is asked before the next setup, which may start a new prompter.
            for (const std::string& problem : Check(before, clean, after, op.told(), op.unit, op.mayStay))
                outcome.faults.push_back(at + problem);
        }
    }
    return outcome;
}

} // namespace kavio::faults
