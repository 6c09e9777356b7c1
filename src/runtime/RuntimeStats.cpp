/*
 * Gathers live object counts from two places. Hooks in Qt's table keep a set of QObject addresses,
 * and self-counting classes add to a block per thread, one slot per class, which is summed on
 * request with what ended threads left. LiveClasses joins the two and ObjectCount adds them up,
 * unless a ScopedSource has put its own functions in front. QObjects made before
 * InstallObjectHooks are not in the set.
 */
#include "runtime/RuntimeStats.h"

#include "runtime/CountedObject.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QThread>
#include <QtCore/QtGlobal>
#include <cxxabi.h>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <unordered_set>

// Qt's table of debugging hooks (exported by QtCore for debuggers and
// inspection tools): the object hooks are called from QObject's constructor
// and destructor.
QT_BEGIN_NAMESPACE
extern Q_CORE_EXPORT quintptr qtHookData[];
QT_END_NAMESPACE

namespace kavio {

namespace counted_detail {

namespace {

struct CountedRegistry {
    // Guards the other members; the counts inside the blocks are atomic, as they are read here
    // while their threads run.
    std::mutex mutex;
    QHash<QByteArray, int> slots;
    std::vector<QString> names;
    std::vector<CountedBlock*> blocks;
    int64_t retired[kMaxCountedClasses] = {};
};

CountedRegistry& countedRegistry() {
    static auto* registry = new CountedRegistry; // never destroyed: threads may count at exit
    return *registry;
}

QString CountedDisplayName(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    QString name = QString::fromLatin1(status == 0 && plain ? plain.get() : mangled);
    // The class's own name, without its namespaces.
    const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
    // A template's name is kept whole, as the last "::" may lie in an argument:
    // "ns::Box<ns::Item>" would be cut to "Item>".
    if (colons >= 0 && !name.contains(QLatin1Char('<'))) name = name.mid(colons + 2);
    return name;
}

// Folds the ending thread's counts into what ended threads left.
struct CountedBlockOwner {
    CountedBlock* block = nullptr;
    ~CountedBlockOwner() {
        CountedRegistry& r = countedRegistry();
        // The counts move to retired and the block leaves the list under one lock, so
        // CountedClasses sees them exactly once.
        std::lock_guard lock(r.mutex);
        for (int i = 0; i < kMaxCountedClasses; ++i) r.retired[i] += block->counts[i].load(std::memory_order_relaxed);
        std::erase(r.blocks, block);
        delete block;
        tCountedBlock = nullptr;
        tCountedEnded = true;
    }
    static inline thread_local bool tCountedEnded = false;
};

} // namespace

CountedBlock* MakeThreadBlock() {
    // Checked before owner is touched, since a thread_local object must not be used after its
    // destruction. Null tells the caller that this thread can have no block any more.
    if (CountedBlockOwner::tCountedEnded) return nullptr;
    thread_local CountedBlockOwner owner;
    if (!owner.block) {
        owner.block = new CountedBlock;
        CountedRegistry& r = countedRegistry();
        std::lock_guard lock(r.mutex);
        r.blocks.push_back(owner.block);
    }
    tCountedBlock = owner.block;
    return owner.block;
}

// The slot is not checked: the -1 that RegisterCountedClass gives when the table is full must not
// reach this.
void AddAfterThreadEnd(int slot, int64_t delta) {
    CountedRegistry& r = countedRegistry();
    std::lock_guard lock(r.mutex);
    r.retired[slot] += delta;
}

int RegisterCountedClass(const char* mangledName) {
    CountedRegistry& r = countedRegistry();
    std::lock_guard lock(r.mutex);
    const QByteArray key(mangledName);
    const auto it = r.slots.constFind(key);
    // The same mangled name gets the same slot however often it is registered.
    if (it != r.slots.constEnd()) return it.value();
    if (int(r.names.size()) >= kMaxCountedClasses) return -1;
    const int slot = int(r.names.size());
    r.names.push_back(CountedDisplayName(mangledName));
    r.slots.insert(key, slot);
    return slot;
}

} // namespace counted_detail

namespace RuntimeStats {

namespace {

// Qt's hook indexes (stable since Qt 5.4).
constexpr int kHookDataVersion = 0;
constexpr int kHookDataSize = 1;
constexpr int kHookAddQObject = 3;
constexpr int kHookRemoveQObject = 4;

using ObjectHook = void (*)(QObject*);

struct QObjectCensus {
    std::mutex mutex;
    std::unordered_set<QObject*> objects;
    std::thread::id mainThread;
    ObjectHook previousAdd = nullptr;
    ObjectHook previousRemove = nullptr;
    bool installed = false;
};

QObjectCensus& qobjectCensus() {
    static auto* census = new QObjectCensus; // never destroyed: objects die after main
    return *census;
}

// Called from QObject's constructor, when the derived class is not built yet: only the address is
// kept, and the class name is read later in RealLiveClasses.
void CensusAdd(QObject* object) {
    QObjectCensus& c = qobjectCensus();
    // Only the main thread's objects: the thread is told by its id, as asking
    // Qt for the current thread may itself make an object.
    if (std::this_thread::get_id() == c.mainThread) {
        std::lock_guard lock(c.mutex);
        c.objects.insert(object);
    }
    // Called after the lock is released, so an earlier hook that makes a QObject itself does not
    // block on the mutex.
    if (c.previousAdd) c.previousAdd(object);
}

void CensusRemove(QObject* object) {
    QObjectCensus& c = qobjectCensus();
    {
        // No thread check here: an object may be destroyed on another thread than it was made on,
        // and erasing an unknown address does nothing.
        std::lock_guard lock(c.mutex);
        c.objects.erase(object);
    }
    if (c.previousRemove) c.previousRemove(object);
}

Source& replacedSource() {
    static Source source;
    return source;
}

uint64_t RealMemoryInUse() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return 0;
#else
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 info = mallinfo2();
    // uordblks covers the heap arenas; large blocks mapped on their own are counted in hblkhd.
    return uint64_t(info.uordblks) + uint64_t(info.hblkhd);
#else
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
    if (fields.size() < 2) return 0;
    // The second field is the resident size in pages: 300 pages of 4096 bytes give 1228800.
    return fields[1].toULongLong() * uint64_t(sysconf(_SC_PAGESIZE));
#endif
#endif
}

std::vector<ClassCount> RealLiveClasses() {
    std::vector<ClassCount> classes;
    QHash<QString, size_t> index;
    QObjectCensus& c = qobjectCensus();
    // Asked before the lock is taken: the call may make a QObject, and CensusAdd would then wait
    // for the mutex this thread already holds.
    QThread* here = QThread::currentThread();
    {
        // Held for the whole loop: an object being destroyed elsewhere waits in CensusRemove, so
        // its memory is not freed while it is looked at here.
        std::lock_guard lock(c.mutex);
        for (QObject* object : c.objects) {
            // Made on this (the main) thread; one moved to another thread is
            // that thread's to read and is passed over.
            if (object->thread() != here) continue;
            const QString name = QString::fromLatin1(object->metaObject()->className());
            const auto it = index.constFind(name);
            if (it == index.constEnd()) {
                index.insert(name, classes.size());
                classes.push_back({name, 1});
            } else {
                ++classes[it.value()].count;
            }
        }
    }
    for (ClassCount& counted : CountedClasses()) classes.push_back(std::move(counted));
    return classes;
}

} // namespace

uint64_t MemoryInUse() {
    // Each function is replaced on its own; a Source with an empty one leaves the real figure in
    // place.
    if (replacedSource().memory) return replacedSource().memory();
    return RealMemoryInUse();
}

std::vector<ClassCount> LiveClasses() {
    if (replacedSource().classes) return replacedSource().classes();
    return RealLiveClasses();
}

int64_t ObjectCount() {
    int64_t total = 0;
    for (const ClassCount& c : LiveClasses()) total += c.count;
    return total;
}

std::vector<ClassCount> CountedClasses() {
    using namespace counted_detail;
    CountedRegistry& r = countedRegistry();
    std::lock_guard lock(r.mutex);
    std::vector<ClassCount> classes;
    for (size_t slot = 0; slot < r.names.size(); ++slot) {
        int64_t count = r.retired[slot];
        // Other threads may be counting meanwhile, so the sum is a snapshot: 3 retired and live
        // blocks of 4 and 2 give 9.
        for (const CountedBlock* block : r.blocks) count += block->counts[slot].load(std::memory_order_relaxed);
        if (count != 0) classes.push_back({r.names[slot], count});
    }
    return classes;
}

bool InstallObjectHooks() {
    QObjectCensus& c = qobjectCensus();
    if (c.installed) return true;
    // The table must reach past the last index used here, 4, before its entries are read or
    // written.
    if (qtHookData[kHookDataVersion] < 1 || qtHookData[kHookDataSize] <= quintptr(kHookRemoveQObject)) return false;
    // The thread id and the earlier hooks are stored before the table is changed, as CensusAdd and
    // CensusRemove read them without the lock.
    c.mainThread = std::this_thread::get_id();
    c.previousAdd = reinterpret_cast<ObjectHook>(qtHookData[kHookAddQObject]);
    c.previousRemove = reinterpret_cast<ObjectHook>(qtHookData[kHookRemoveQObject]);
    qtHookData[kHookAddQObject] = reinterpret_cast<quintptr>(&CensusAdd);
    qtHookData[kHookRemoveQObject] = reinterpret_cast<quintptr>(&CensusRemove);
    c.installed = true;
    return true;
}

ScopedSource::ScopedSource(Source source) : old_(std::move(replacedSource())) {
    replacedSource() = std::move(source);
}

// Puts back what was in force at construction, so nested sources must end in reverse order.
ScopedSource::~ScopedSource() { replacedSource() = std::move(old_); }

} // namespace RuntimeStats
} // namespace kavio
