/*
 * Presents the results of a background search as a folder that fills while the search runs.
 * SetKeyword leads to UpdateQuery, which drops the old query, empties the folder and starts a new
 * query; that query calls back into Update for its batches and into OnComplete at the end. Update
 * keeps fullpathDic_ in step with the results it adds and removes, so a path is taken in once.
 * DisplayName reads the keyword, the item count and the completion flag that these calls maintain.
 */
#include "model/kinds/KavioSpotlightFolderMng.h"

#include "core/errors/LogMng.h"
#include "core/prefs/SpFolders.h"
#include "messages/MC.h"
#include "model/KFList.h"
#include "model/kinds/KavioComputerFolder.h"
#include "model/FileIconImages.h"

#include <QtCore/QDateTime>
#include <QtGui/QPainter>

namespace kavio::KavioSpotlightFolderMng {

namespace {

const QString kKavioSpotlightFolderMngSender = QStringLiteral("KavioSpotlightFolder");

double Now() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

FolderItem SearchFolder() {
    const QString path = SpFolders::Search();
    return path.isEmpty() ? FolderItem() : FolderItem(path);
}

// A magnifying glass over a folder, for when the shipped picture cannot be
// read.
void DrawSearch(QPainter& p) {
    p.setPen(QPen(QColor(0x6b, 0x7b, 0x8c), 3));
    p.setBrush(QColor(0x9c, 0xb8, 0xd6));
    // The tab goes first so that the body, which starts at y 32, covers its lower 10 units and the
    // two read as one folder.
    p.drawRoundedRect(QRectF(8, 22, 50, 20), 5, 5);
    p.drawRoundedRect(QRectF(8, 32, 112, 80), 8, 8);
    // Alpha 210 lets the folder show faintly through the lens.
    p.setBrush(QColor(255, 255, 255, 210));
    p.setPen(QPen(QColor(0x3a, 0x44, 0x4f), 8));
    p.drawEllipse(QPointF(60, 66), 24, 24);
    p.setPen(QPen(QColor(0x3a, 0x44, 0x4f), 12, Qt::SolidLine, Qt::RoundCap));
    // The handle starts about 25.5 from the lens centre (18 across, 18 down), inside the 8-wide
    // ring drawn around radius 24, so the two join without a gap.
    p.drawLine(QPointF(78, 84), QPointF(104, 110));
}

} // namespace

Picture KavioFilePicSearch() {
    static const Picture picture =
        PictureObject::FromImage(FileIconImages::ShippedPicture(QStringLiteral("PicSearch.png"), DrawSearch));
    return picture;
}

KavioSpotlightFolder::KavioSpotlightFolder()
    : KavioFolder(SearchFolder(), nullptr, false), background_(TaskMng::Create(1, 5)) {}

KavioSpotlightFolder::~KavioSpotlightFolder() {
    if (query_) {
        // Query() may have handed this query to another holder, so it can outlive the folder and
        // is cut off from it first. Stop then waits for the worker thread to end.
        query_->OnChange = nullptr;
        query_->OnComplete = nullptr;
        query_->Stop();
    }
}

KavioSpotlightFolderRef KavioSpotlightFolder::New(const QString& keyword) {
    // UpdateQuery calls shared_from_this, which works only once a shared_ptr owns the folder; that
    // is why the constructor cannot start the search itself.
    KavioSpotlightFolderRef folder = Make<KavioSpotlightFolder>();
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
    // A new object for each search: a Drain still posted for the old query refers to that one
    // weakly and cannot mix its results into the new search.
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
    // Must be emptied together with the contents. If "cat" were searched twice and the paths
    // stayed here, Update would take the second search's results for known ones and skip them,
    // leaving the folder empty.
    fullpathDic_.clear();
    isSearchComplete_ = false;
    // Emptied quietly; a folder not listed yet is still listed at its first
    // access, before any result is taken in.
    StoreLoadedContents({}, ContentsGeneration());
    // Run copies the keyword for its thread, so the keyword has to be set before it.
    query_->SetKeyword(keyword_);
    query_->Run();
    LogMng::AddToLog(kKavioSpotlightFolderMngSender, QStringLiteral("UpdateQ:") + keyword_);
}

bool KavioSpotlightFolder::Update() {
    try {
        if (!query_) return false;
        bool changed = false;
        // Removals come first, so the places they free count towards room below.
        for (const FolderItem& item : query_->ItemLastRemove()) {
            const auto it = fullpathDic_.find(item.PathBytes());
            if (it == fullpathDic_.end()) continue;
            const KavioFileRef gone = it.value();
            // A result that has already left the contents still leaves the dictionary, so its path
            // can be taken in again if it is reported later.
            if (const int num = GetItemNum(gone); num > 0) RemoveItem(num);
            fullpathDic_.erase(it);
            changed = true;
        }
        int room = maxResultCount_ - Count(); // the first Count lists the folder
        auto collected = std::make_shared<KFList>();
        for (const FolderItem& item : query_->ItemLastAdd()) {
            // With room for 2 and a batch of five new files, two are collected and the third pass
            // stops the query. The loop is left by break, not return, so those two are still added
            // below.
            if (room <= 0) {
                query_->Stop();
                break;
            }
            if (item.IsNull() || fullpathDic_.contains(item.PathBytes())) continue;
            KavioFileRef file;
            try {
                file = KavioFile::New(item);
            } catch (const std::exception&) {
                continue; // gone since it was found: the rest of the batch still counts
            }
            // Entered at once, so a path repeated within the same batch is skipped as well.
            fullpathDic_.insert(item.PathBytes(), file);
            collected->AddFile(file);
            --room;
            changed = true;
        }
        if (collected->Count() > 0) AddItem(collected);
        if (changed) lastUpdate_ = Now();
        return changed;
    } catch (...) {
        return false;
    }
}

// When the query calls this, its last batch has already been through Update, because Drain reports
// results before completion.
void KavioSpotlightFolder::OnComplete() {
    isSearchComplete_ = true;
    lastUpdate_ = Now();
}

QString KavioSpotlightFolder::DisplayName() const {
    if (keyword_.isEmpty()) return MC::Search();
    // Count lists the folder on first use, as every access does.
    const int count = const_cast<KavioSpotlightFolder*>(this)->Count();
    const QString items = MC::FillCount(MC::NItems(), MC::NItems_One(), count);
    return keyword_ + QStringLiteral("(") + items + (isSearchComplete_ ? QStringLiteral(")") : QStringLiteral("...)"));
}

FolderItem KavioSpotlightFolder::GetFolderItem() const {
    return KavioComputerFolder::AnchorItem().Child(QStringLiteral("Spotlight"));
}

KavioFileRef KavioSpotlightFolder::GetContentsAtNum(int num) {
    KavioFileRef file = KavioFolder::GetContentsAtNum(num);
    if (file) {
        // Update makes plain KavioFile objects without setting these flags, so they are set
        // whenever an item is handed out here; setting them again changes nothing.
        const KavioFileViewRef view = file->FileView();
        view->ShouldUseMask.store(true);
        view->ShouldDrawAsPickup.store(true);
    }
    return file;
}

int KavioSpotlightFolder::MoveFInto(const QList<FolderItem>& items) {
    (void)items;
    return 6;
}

Picture KavioSpotlightFolder::Icon() { return KavioFilePicSearch(); }

bool KavioSpotlightFolder::PlotIcon(QPainter& g, int x, int y, int size) {
    const Picture icon = Icon();
    const QImage& image = icon->Image();
    // Save and restore keep the smoothing hint out of the caller's later drawing.
    g.save();
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    if (size < 1)
        g.drawImage(QPoint(x, y), image);
    else
        g.drawImage(QRect(x, y, size, size), image);
    g.restore();
    return true;
}

} // namespace kavio::KavioSpotlightFolderMng
