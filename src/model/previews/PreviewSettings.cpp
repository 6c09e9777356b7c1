/*
 * Keeps the three preview settings in process-wide atomics and moves them to and from the
 * preferences dictionary. Reading goes through the setters, so a stored value gets the same
 * correction as one set by code, such as a negative minimum size becoming 0.
 */
#include "model/previews/PreviewSettings.h"

#include <atomic>

namespace kavio::KavioFolderMng {

namespace {

// Each value is atomic by itself only: a worker that reads during ReadPreviewSettings may see one
// new value beside an old one.
std::atomic<bool> gLoadPreviewWithGCD{kDefaultLoadPreviewWithGCD};
std::atomic<int64_t> gMinSize{kDefaultLoadPreviewWithGCDMinSize};
std::atomic<int64_t> gMaxThread{kDefaultLoadPreviewWithGCDMaxThread};

const QString kKeyGCD = QStringLiteral("LoadPreviewWithGCD");
const QString kKeyMinSize = QStringLiteral("LoadPreviewWithGCDMinSize");
const QString kKeyMaxThread = QStringLiteral("LoadPreviewWithGCDMaxThread");

} // namespace

bool LoadPreviewWithGCD() { return gLoadPreviewWithGCD.load(); }
void SetLoadPreviewWithGCD(bool on) { gLoadPreviewWithGCD.store(on); }
int64_t LoadPreviewWithGCDMinSize() { return gMinSize.load(); }
void SetLoadPreviewWithGCDMinSize(int64_t bytes) { gMinSize.store(bytes < 0 ? 0 : bytes); }
int64_t LoadPreviewWithGCDMaxThread() { return gMaxThread.load(); }
void SetLoadPreviewWithGCDMaxThread(int64_t count) { gMaxThread.store(count); }

void ReadPreviewSettings(const DictionaryRef& classDict) {
    if (!classDict) {
        SetLoadPreviewWithGCD(kDefaultLoadPreviewWithGCD);
        SetLoadPreviewWithGCDMinSize(kDefaultLoadPreviewWithGCDMinSize);
        SetLoadPreviewWithGCDMaxThread(kDefaultLoadPreviewWithGCDMaxThread);
        return;
    }
    SetLoadPreviewWithGCD(classDict->Lookup(kKeyGCD, kDefaultLoadPreviewWithGCD).BooleanValue());
    SetLoadPreviewWithGCDMinSize(
        classDict->Lookup(kKeyMinSize, Variant(kDefaultLoadPreviewWithGCDMinSize)).IntegerValue());
    // The fallback here differs from the one above: no dictionary gives 8, a dictionary without
    // this key gives 6.
    SetLoadPreviewWithGCDMaxThread(
        classDict->Lookup(kKeyMaxThread, Variant(kStoredDefaultLoadPreviewWithGCDMaxThread)).IntegerValue());
}

void WritePreviewSettings(const DictionaryRef& classDict) {
    if (!classDict) return;
    classDict->SetValue(kKeyGCD, LoadPreviewWithGCD());
    classDict->SetValue(kKeyMinSize, Variant(LoadPreviewWithGCDMinSize()));
    classDict->SetValue(kKeyMaxThread, Variant(LoadPreviewWithGCDMaxThread()));
}

} // namespace kavio::KavioFolderMng
