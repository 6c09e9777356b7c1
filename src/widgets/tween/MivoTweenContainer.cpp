/*
 * Each timeout runs Event_Action, which steps the set through Update, may switch the timer off and
 * calls OnUpdate last. TweenFor fills the set but starts neither the tween nor the timer; that is
 * left to the caller. Callbacks may change the set or delete the container, so stepping walks a
 * copy and checks a weak self pointer before touching members again.
 */
#include "widgets/tween/MivoTweenContainer.h"

#include "core/errors/LogMng.h"

#include <QtCore/QPointer>
#include <algorithm>

namespace kavio {

MivoTweenContainer::MivoTweenContainer(int periodMs, QObject* parent, ClockFn clock)
    : QTimer(parent), clock_(clock ? std::move(clock) : SystemClock()) {
    setSingleShot(false);
    setInterval(periodMs);
    connect(this, &QTimer::timeout, this, &MivoTweenContainer::Event_Action);
}

MivoTweenContainer::~MivoTweenContainer() = default;

void MivoTweenContainer::Add(const MivoTweenRef& tween) {
    if (!tween || Contains(tween)) return;
    TwDic.push_back(tween);
}

void MivoTweenContainer::Remove(const MivoTweenRef& tween) {
    auto it = std::find(TwDic.begin(), TwDic.end(), tween);
    if (it != TwDic.end()) TwDic.erase(it);
}

bool MivoTweenContainer::Contains(const MivoTweenRef& tween) const {
    return std::find(TwDic.begin(), TwDic.end(), tween) != TwDic.end();
}

bool MivoTweenContainer::Update() {
    QPointer<MivoTweenContainer> self(this);
    // The copy shares ownership: a tween removed by a callback stays alive and is still stepped in
    // this pass, one added waits for the next.
    const std::vector<MivoTweenRef> snapshot = TwDic;
    bool running = false;
    for (const MivoTweenRef& tween : snapshot) {
        // Stepped outside the || below, which would otherwise skip the tweens after the first
        // running one.
        const bool stepped = tween->UpdateValue();
        // A tween's OnEnd may have destroyed this container.
        if (!self) return running || stepped;
        running = running || stepped;
        // An idle tween also gives false, so with RemovedFinished one added but not yet started is
        // dropped here.
        if (!stepped && RemovedFinished) Remove(tween);
    }
    return running;
}

MivoTweenRef MivoTweenContainer::TweenFor(QObject* target, const QString& propName) {
    const std::vector<MivoTweenRef> snapshot = TwDic;
    for (const MivoTweenRef& tween : snapshot) {
        QObject* t = tween->GetTarget();
        // A dead target reads as null; without the first test a null target would match its tween.
        if (t && t == target && tween->GetPropName().compare(propName, Qt::CaseInsensitive) == 0) {
            return tween;
        }
    }
    auto tween = std::make_shared<MivoTween>(target, propName, clock_);
    tween->DurationMiliSec = double(DefaultDuration);
    tween->TweenType = DefaultTweenType;
    Add(tween);
    return tween;
}

void MivoTweenContainer::Start(int periodMs) {
    if (isActive()) return;
    setInterval(periodMs);
    setSingleShot(false);
    start();
    LogMng::AddToLog(QStringLiteral("MivoTWC"), QStringLiteral("Start"));
}

void MivoTweenContainer::Stop() {
    stop();
    LogMng::AddToLog(QStringLiteral("MivoTWC"), QStringLiteral("Stop"));
}

void MivoTweenContainer::SetAllDuration(int ms) {
    for (const MivoTweenRef& tween : TwDic) tween->DurationMiliSec = double(ms);
}

void MivoTweenContainer::SetAllTweenType(int type) {
    for (const MivoTweenRef& tween : TwDic) tween->TweenType = type;
}

void MivoTweenContainer::Event_Action() {
    QPointer<MivoTweenContainer> self(this);
    const bool running = Update();
    if (!self) return;
    if (StopAfterFinishAll && !running) Stop();
    // Calls a copy, since the callback may replace OnUpdate or delete the container.
    if (auto onUpdate = OnUpdate) onUpdate();
}

} // namespace kavio
