// deps: kavio_search kavio_model kavio_widgets
// The search field's result list while a word is typed: every keystroke asks
// the history provider (10,000 visited folders that exist) and the folder
// provider (a folder of 100,000 files) and refills the list. The typed word
// is rare, so its longer prefixes walk the whole history and the whole
// folder; the first letter fills the list at once.
//
// BM_TypeWord types the word into a new list (the first keystroke also makes
// the list's folded names), BM_Keystroke/<n> repeats the n-letter prefix on a
// list that has seen the word's earlier letters, and BM_BareSubstring/<n> is
// the least any search must do: a case-insensitive substring test over the
// same 110,000 names, no existence checks, no list. The fixtures are made in
// the build folder beside this program once (search-fixtures/) and kept.
#include "BenchSupport.h"
#include "model/KavioFolder.h"
#include "search/HistorySearch.h"
#include "search/WinSearchResultList.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QTreeWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace kavio;

constexpr int kTypingFiles = 100000;
constexpr int kTypingFolders = 10000;
const char* const kTypingWord = "sunset";
const char* const kTypingWords[] = {"beach", "forest", "city", "snow", "party", "garden", "river",
                                    "portrait", "harbour", "street", "mountain", "desert"};

struct TypingFixture {
    QString files;
    std::vector<QString> names; // every file's and folder's name, for the bare loop
    std::shared_ptr<FolderHistory> history;
    KavioFolderRef folder;
};

// The n-th name: a word of the list, the rare word for a handful near the end.
QString TypingName(int n, int count) {
    const bool rare = n % (count / 5) == count / 5 - 3;
    const QString word = rare ? QString::fromLatin1(kTypingWord) : QString::fromLatin1(kTypingWords[n % 12]);
    return QStringLiteral("IMG_%1_%2").arg(n, 6, 10, QLatin1Char('0')).arg(word);
}

TypingFixture& Fixture() {
    static TypingFixture f;
    if (f.folder) return f;
    const QString root = QCoreApplication::applicationDirPath() + QStringLiteral("/search-fixtures");
    f.files = root + QStringLiteral("/files");
    const QString folders = root + QStringLiteral("/folders");
    const QString mark = root + QStringLiteral("/complete");
    const bool made = QFile::exists(mark);
    if (!made) {
        QDir(root).removeRecursively();
        QDir().mkpath(f.files);
        QDir().mkpath(folders);
    }
    for (int i = 0; i < kTypingFiles; ++i) {
        const QString name = TypingName(i, kTypingFiles) + QStringLiteral(".jpg");
        f.names.push_back(name);
        if (made) continue;
        const int fd = ::open(QFile::encodeName(f.files + QLatin1Char('/') + name).constData(),
                              O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }
    QDir().mkpath(root + QStringLiteral("/settings"));
    f.history = std::make_shared<FolderHistory>(root + QStringLiteral("/settings"));
    for (int i = 0; i < kTypingFolders; ++i) {
        const QString name = TypingName(i, kTypingFolders);
        f.names.push_back(name);
        const QString path = folders + QLatin1Char('/') + name;
        if (!made) QDir().mkdir(path);
        f.history->Add(FolderItem(path));
    }
    if (!made) QFile(mark).open(QIODevice::WriteOnly);
    HistorySearch::SetShared(f.history);
    f.folder = KavioFolder::New(FolderItem(f.files));
    if (f.folder->Count() != kTypingFiles) std::abort();
    return f;
}

QString TypingPrefix(int64_t length) { return QString::fromLatin1(kTypingWord).left(int(length)); }

// A keystroke's search until its rows are shown (it runs on a worker).
void SearchAndShow(WinSearchResultList& list, const QString& query) {
    list.DoSearch(query);
    while (list.Searching()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_TypeWord(benchmark::State& state) {
    TypingFixture& f = Fixture();
    const int letters = int(strlen(kTypingWord));
    double slowest = 0;
    for (auto _ : state) {
        WinSearchResultList list;
        list.InitDefaultProvider(f.folder);
        for (int n = 1; n <= letters; ++n) {
            const auto start = std::chrono::steady_clock::now();
            SearchAndShow(list, TypingPrefix(n));
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            slowest = std::max(slowest, ms);
        }
        benchmark::DoNotOptimize(list.LBRes()->topLevelItemCount());
    }
    state.counters["per_key_ms"] = benchmark::Counter(double(state.iterations()) * letters,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["slowest_key_ms"] = slowest;
}

void BM_Keystroke(benchmark::State& state) {
    TypingFixture& f = Fixture();
    WinSearchResultList list;
    list.InitDefaultProvider(f.folder);
    for (int n = 1; n <= state.range(0); ++n) SearchAndShow(list, TypingPrefix(n));
    const QString query = TypingPrefix(state.range(0));
    for (auto _ : state) SearchAndShow(list, query);
    state.counters["rows"] = list.LBRes()->topLevelItemCount();
}

void BM_BareSubstring(benchmark::State& state) {
    TypingFixture& f = Fixture();
    const QString query = TypingPrefix(state.range(0));
    int64_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const QString& name : f.names) hits += name.contains(query, Qt::CaseInsensitive) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = double(hits);
}

} // namespace

BENCHMARK(BM_TypeWord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Keystroke)->DenseRange(1, 6)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareSubstring)->DenseRange(1, 6)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return kavio::bench::RunInScratchHome(argc, argv); }
