/*
 * Turns the reports of a running search into folder contents. SetKeyword keeps the keyword, and
 * UpdateQuery replaces the query, empties the results and starts the new search; from then on the
 * query's callbacks drive Update, which merges each batch, and OnComplete, which marks the end.
 * byPath_ and the contents hold the same KavioFile objects, so a path reported as removed leads to
 * the object to take out, and the two must change together.
 */
#include "model/KavioSpotlightFolderMng.h"

#include "core/errors/LogMng.h"
#include "messages/MC.h"

#include <QtCore/QDateTime>
#include <algorithm>

namespace kavio::KavioSpotlightFolderMng {

namespace {

const QString kSender = QStringLiteral("KavioSpotlightFolder");

double Now() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

} // namespace

KavioSpotlightFolder::KavioSpotlightFolder() : KavioFolder(FolderItem(), nullptr, true) {}

KavioSpotlightFolder::~KavioSpotlightFolder() {
    if (query_) {
        // Unhooked before Stop, so that nothing reported during that call reaches a folder being
        // destroyed.
        query_->OnChange = nullptr;
        query_->OnComplete = nullptr;
        query_->Stop();
    }
}

KavioSpotlightFolderRef KavioSpotlightFolder::New(const QString& keyword) {
    KavioSpotlightFolderRef folder = Make<KavioSpotlightFolder>();
    // Set only after Make: UpdateQuery calls shared_from_this, which needs a shared owner and
    // would throw inside the constructor.
    if (!keyword.isEmpty()) folder->SetKeyword(keyword);
    return folder;
}

void KavioSpotlightFolder::SetKeyword(const QString& keyword) {
    if (keyword.isEmpty()) return;
    keyword_ = keyword;
    UpdateQuery();
}

void KavioSpotlightFolder::UpdateQuery() {
    if (query_) {
        // Nothing the old query still reports reaches this folder.
        query_->OnChange = nullptr;
        query_->OnComplete = nullptr;
        query_->Stop();
        query_.reset();
    }
    query_ = std::make_shared<KavioSpotlightQuery>();
    // The callbacks hold the folder weakly: a query never keeps it alive.
    const std::weak_ptr<KavioSpotlightFolder> weak =
        std::static_pointer_cast<KavioSpotlightFolder>(shared_from_this());
    query_->OnChange = [weak] {
        if (const auto folder = weak.lock()) folder->Update();
    };
    query_->OnComplete = [weak] {
        if (const auto folder = weak.lock()) folder->OnComplete();
    };
    // The state is reset before Run, so results reported during that call are merged into an empty
    // list and not wiped afterwards.
    byPath_.clear();
    isSearchComplete_ = false;
    SetItemLoaded(true);
    StoreLoadedContents({}, ContentsGeneration());
    query_->SetKeyword(keyword_);
    query_->Run();
    LogMng::AddToLog(kSender, QStringLiteral("UpdateQ:") + keyword_);
}

bool KavioSpotlightFolder::Update() {
    try {
        if (!query_) return false;
        bool changed = false;
        const ContentsRef current = Items();
        // A copy is changed, so whoever holds the current list sees it whole while the batch is
        // merged; SetContents then puts the new one in place.
        Contents contents(current->begin(), current->end());
        for (const FolderItem& item : query_->ItemLastRemove()) {
            const auto it = byPath_.find(item.PathBytes());
            if (it == byPath_.end()) continue;
            const KavioFileRef gone = it.value();
            contents.erase(std::remove(contents.begin(), contents.end(), gone), contents.end());
            byPath_.erase(it);
            changed = true;
        }
        // Counted after the removals, which free places: 2 below the bound with 3 removed leaves
        // room for 5 new items. Items already known or gone meanwhile use none.
        qsizetype room = qsizetype(kMaxResultCount) - qsizetype(contents.size());
        for (const FolderItem& item : query_->ItemLastAdd()) {
            if (room <= 0) {
                query_->Stop();
                break;
            }
            if (item.IsNull() || byPath_.contains(item.PathBytes())) continue;
            KavioFileRef file;
            try {
                file = KavioFile::New(item);
            } catch (const std::exception&) {
                continue; // went away since it was found
            }
            byPath_.insert(item.PathBytes(), file);
            contents.push_back(std::move(file));
            --room;
            changed = true;
        }
        if (changed) {
            SetContents(std::move(contents), false);
            lastUpdate_ = Now();
        }
        return changed;
    } catch (...) {
        return false;
    }
}

void KavioSpotlightFolder::OnComplete() {
    isSearchComplete_ = true;
    lastUpdate_ = Now();
}

QString KavioSpotlightFolder::DisplayName() const {
    if (keyword_.isEmpty()) return MC::Search();
    const QString items = MC::FillMsg(MC::NItems(), QString::number(Snapshot() ? Snapshot()->size() : 0));
    return keyword_ + QStringLiteral("(") + items + (isSearchComplete_ ? QStringLiteral(")") : QStringLiteral("...)"));
}

int KavioSpotlightFolder::MoveFInto(const QList<FolderItem>& items) {
    (void)items;
    return 6;
}

// Marks the folder loaded and leaves the contents as Update left them.
void KavioSpotlightFolder::LoadContents() { SetItemLoaded(true); }

} // namespace kavio::KavioSpotlightFolderMng
