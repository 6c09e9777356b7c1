// Fakes of the services the dispatcher and the viewer menus reach through
// their hooks (picture viewers, the chooser of other applications, the
// folder history), bare menus with the menu bar's fixed items, and a
// fixture that registers them over the folder-viewer fakes.
#pragma once

#include "../ViewerFakes.h"

#include "messages/MC.h"
#include "support/QtPrinters.h"
#include "viewers/FileMenuItem.h"
#include "viewers/KavioViewersHooks.h"
#include "viewers/KavioViewersMng.h"
#include "viewers/PictureViewerAccess.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtWidgets/QMenu>
#include <memory>
#include <stdexcept>

namespace kavio::viewer_test {

// A tab status of a picture tab: a name only.
class FakePictureStatus : public ItemStatus {
public:
    explicit FakePictureStatus(QString name) : name_(std::move(name)) {}
    QString FullTypeName() const override { return QStringLiteral("PictureViewerStatus"); }
    QString GetDebugString() const override { return name_; }
    Picture GetThumbnail() const override { return nullptr; }
    void InitAppearance(const ItemStatusRef&) override {}
    void SetThumbnail(const Picture&) override {}
    void ToDefault() override {}
    QString GetDisplayName() const override { return name_; }
    QString GetInfoText() const override { return {}; }
    QByteArray Archive() const override { return name_.toUtf8(); }
    void InitWithArchive(const QByteArray& archive) override { name_ = QString::fromUtf8(archive); }

private:
    QString name_;
};

// Hands out the given names in turn; an empty name gives no status at all.
class FakePictureProvider : public ItemStatusProvider {
public:
    explicit FakePictureProvider(QStringList names) : names_(std::move(names)) {}
    ItemStatusRef NewStatus() const override {
        const QString name = next_ < names_.size() ? names_.at(next_) : QStringLiteral("picture");
        ++next_;
        if (name.isEmpty()) return nullptr;
        return std::make_shared<FakePictureStatus>(name);
    }

private:
    QStringList names_;
    mutable qsizetype next_ = 0;
};

class FakePictureRegistry : public PictureViewerRegistryIF {
public:
    // One viewer whose tabs show the names in order (an empty name: a tab
    // without current status); nullptr stands for a viewer that closed.
    void AddViewer(const QStringList& names) {
        auto table = std::make_shared<ItemStatusTable>(std::make_shared<FakePictureProvider>(names));
        for (qsizetype i = 1; i < names.size(); ++i) table->InsertNewStack(false, -1);
        tables.push_back(table);
    }

    std::vector<ItemStatusTableRef> tables;
    std::vector<ItemStatusRef> activated;
    std::vector<QStringList> opened; // the paths of every OpenBackground
    bool throwOnOpen = false;

    int64_t CountViewer() override { return int64_t(tables.size()); }
    ItemStatusTableRef StatusTableAt(int64_t index) override {
        return index >= 0 && index < CountViewer() ? tables[size_t(index)] : nullptr;
    }
    bool ActivateViewerForStatus(const ItemStatusRef& status) override {
        activated.push_back(status);
        return true;
    }
    void OpenBackground(const QList<KavioFileRef>& pictures) override {
        if (throwOnOpen) throw std::runtime_error("picture viewer broke");
        QStringList paths;
        for (const KavioFileRef& file : pictures) paths << file->LastKnownItem().Name();
        opened.push_back(paths);
    }
};

class FakeHistory : public KavioViewersHooks::HistorySource {
public:
    QStringList paths;
    int64_t Count() override { return paths.size(); }
    QByteArray GetPathAtIndex(int64_t index) override {
        return index >= 0 && index < paths.size() ? QFile::encodeName(paths.at(qsizetype(index))) : QByteArray();
    }
};

class MenusFixture : public ViewerMngFixture {
protected:
    void SetUp() override {
        ViewerMngFixture::SetUp();
        KavioViewersMng::ResetForTesting();
        PictureViewerAccess::SetRegistry(pictures);
        KavioViewersHooks::SetHistorySource(history);
        KavioViewersHooks::SetOpenWithPromptHook([this](const QList<FolderItem>& items) {
            // As a file list keeps them: the items that are there.
            QStringList names;
            for (const FolderItem& item : items)
                if (FList::IsUsable(item)) names << item.Name();
            return [this, names](QWidget*, const QString& why) {
                if (names.isEmpty()) return false; // nothing to offer: no dialog
                choosers.push_back(names);
                chooserReasons.push_back(why);
                if (chooserThrows) throw std::runtime_error("chooser broke");
                return true; // picked or cancelled alike
            };
        });
    }
    void TearDown() override {
        PictureViewerAccess::SetRegistry(nullptr);
        KavioViewersHooks::SetHistorySource(nullptr);
        KavioViewersHooks::SetOpenWithPromptHook(nullptr);
        KavioViewersHooks::SetMenuFinder(nullptr);
        KavioViewersMng::ResetForTesting();
        ViewerMngFixture::TearDown();
    }

    // The texts of the menu's items ("-" for a separator).
    static QStringList Texts(const QMenu& menu) {
        QStringList out;
        for (const QAction* a : menu.actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
    static QString Spaces(int n) { return QString(n, QLatin1Char(' ')); }
    // The menu's texts once its workers' answers have come (at most 5 s).
    static QStringList Settled(const QMenu& menu, const QStringList& expected) {
        const QDeadlineTimer deadline(5000);
        while (Texts(menu) != expected && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return Texts(menu);
    }

    std::shared_ptr<FakePictureRegistry> pictures = std::make_shared<FakePictureRegistry>();
    std::shared_ptr<FakeHistory> history = std::make_shared<FakeHistory>();
    std::vector<QStringList> choosers; // the names offered in every chooser shown
    std::vector<QString> chooserReasons; // why each item was not shown, above its chooser
    bool chooserThrows = false;
};

// The menus as the menu bar gives them, with their fixed items.
struct BarMenus {
    BarMenus() {
        window.setObjectName(QStringLiteral("WindowMenu"));
        window.addAction(MC::BringAllToFront())->setObjectName(QStringLiteral("WindowShowAll"));
        window.addAction(MC::FullScreen())->setObjectName(QStringLiteral("WindowFullScreen"));
        window.addSeparator();
        favorite.setObjectName(QStringLiteral("ViewFavorite"));
        favorite.addSeparator();
        favorite.addAction(MC::OpenFavorite())->setObjectName(QStringLiteral("ViewFavoriteFolder"));
        place.setObjectName(QStringLiteral("ViewPlace"));
        auto* placeholder = new FileMenuItem(&place);
        placeholder->setText(QStringLiteral("(Place)"));
        placeholder->setObjectName(QStringLiteral("MPlaceDir"));
        place.addAction(placeholder);
        recent.setObjectName(QStringLiteral("ViewRecentFolder"));
    }
    QMenu window, favorite, place, recent;
};

} // namespace kavio::viewer_test
