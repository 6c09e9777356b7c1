#include "folderview/window/FileInfoTarget.h"

namespace kavio::FileInfoTarget {

namespace {
struct State {
    KavioFileRef target;
    RetargetHook hook;
};
// Never destroyed: a file object must not outlive the services it logs to
// at the end of the process.
State& TheState() {
    static State* const state = new State;
    return *state;
}
} // namespace

KavioFileRef Get() { return TheState().target; }

void Set(const KavioFileRef& file) {
    State& state = TheState();
    state.target = file;
    if (state.hook) {
        const RetargetHook hook = state.hook; // a hook may replace itself
        hook(file);
    }
}

void SetRetargetHook(RetargetHook hook) { TheState().hook = std::move(hook); }

void Clear() {
    TheState().target.reset();
    TheState().hook = nullptr;
}

} // namespace kavio::FileInfoTarget
