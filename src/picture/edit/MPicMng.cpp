/*
 * Passes picture creation on to the imaging factory and, separately, tracks weak picture
 * references in a live and a released table. Nothing signals a picture's end: IsAlive or Value
 * notices it at its next look, stamps the reference and has Released take it out of the live
 * table. Update forces such a look at each registered reference.
 */
#include "picture/edit/MPicMng.h"

#include "platform/imaging/PictureFactory.h"

#include <map>

namespace kavio {

int64_t SafeCounter::Add(int64_t n) {
    std::lock_guard lock(lock_);
    value_ += n;
    return value_;
}

void SafeCounter::SetValue(int64_t v) {
    std::lock_guard lock(lock_);
    value_ = v;
}

int64_t SafeCounter::GetValue() const {
    std::lock_guard lock(lock_);
    return value_;
}

namespace {
SafeCounter& RefIds() {
    static SafeCounter counter(0);
    return counter;
}

struct Tables {
    std::mutex mutex;
    std::map<int64_t, MPictureRefPtr> live;     // by ID, so in the order made
    std::map<int64_t, MPictureRefPtr> released;
    bool debug = false;
};
Tables& TheTables() {
    static Tables t;
    return t;
}
} // namespace

// A null picture gives sizes of 0 and a reference that has already expired, so the first IsAlive
// stamps it as gone.
MPictureRef::MPictureRef(const Picture& picture)
    : Width(picture ? picture->Width() : 0), Height(picture ? picture->Height() : 0),
      Depth(picture ? picture->Depth() : 0), ConstructDate(QDateTime::currentDateTime()), ref_(picture),
      id_(RefIds().Up()) {}

bool MPictureRef::IsAlive() {
    if (ref_.expired()) OnPictureDestruct();
    return !ref_.expired();
}

Picture MPictureRef::Value() {
    // Takes a strong reference in one step, so the picture cannot vanish between the test and its
    // use, as it could after a mere IsAlive.
    Picture p = ref_.lock();
    if (!p) OnPictureDestruct();
    return p;
}

QDateTime MPictureRef::DestructDate() const {
    std::lock_guard lock(mutex_);
    return destructDate_;
}

void MPictureRef::OnPictureDestruct() {
    {
        // This lock ends before Released takes the table's lock, so the two are not held together
        // here. A date already set ends later calls early.
        std::lock_guard lock(mutex_);
        if (destructDate_.isValid()) return;
        destructDate_ = QDateTime::currentDateTime();
    }
    MPicMng::Released(id_);
}

namespace MPicMng {

Picture NewMPicture(int64_t width, int64_t height, int64_t depth, int64_t hScale, int64_t vScale) {
    return imaging::NewPicture(width, height, depth, hScale, vScale);
}

void Register(const MPictureRefPtr& ref) {
    if (!ref) return;
    Tables& t = TheTables();
    std::lock_guard lock(t.mutex);
    t.live[ref->GetId()] = ref;
}

void Released(int64_t id) {
    Tables& t = TheTables();
    std::lock_guard lock(t.mutex);
    const auto it = t.live.find(id);
    if (it == t.live.end()) return;
    // Copied before the erase, which destroys the map's own pointer.
    MPictureRefPtr ref = it->second;
    t.live.erase(it);
    if (t.debug) t.released[id] = ref;
}

void Update() {
    // Walks a copy, because IsAlive can lead to Released, which locks the table's mutex; holding
    // that mutex here would deadlock.
    for (const MPictureRefPtr& ref : GetPictures()) {
        if (ref) ref->IsAlive();
    }
}

std::vector<MPictureRefPtr> GetPictures() {
    Tables& t = TheTables();
    std::lock_guard lock(t.mutex);
    std::vector<MPictureRefPtr> out;
    for (const auto& [id, ref] : t.live) out.push_back(ref);
    return out;
}

std::vector<MPictureRefPtr> GetReleased() {
    Tables& t = TheTables();
    std::lock_guard lock(t.mutex);
    std::vector<MPictureRefPtr> out;
    for (const auto& [id, ref] : t.released) out.push_back(ref);
    return out;
}

void SetDebug() {
    Tables& t = TheTables();
    std::lock_guard lock(t.mutex);
    t.debug = true;
}

bool IsDebug() {
    Tables& t = TheTables();
    std::lock_guard lock(t.mutex);
    return t.debug;
}

void ResetForTesting() {
    Tables& t = TheTables();
    std::lock_guard lock(t.mutex);
    t.live.clear();
    t.released.clear();
    t.debug = false;
}

} // namespace MPicMng

} // namespace kavio
