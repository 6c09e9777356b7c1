#include "runtime/FileChooser.h"

#include "runtime/DetachedThread.h"
#include "runtime/PlainText.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kavio {

namespace {

std::mutex gLoadingMutex;
std::function<QString()> gLoadingText; // guarded by gLoadingMutex

QString LoadingText() {
    std::function<QString()> text;
    {
        std::lock_guard lock(gLoadingMutex);
        text = gLoadingText;
    }
    return text ? text() : QStringLiteral("Loading...");
}

// Qt's own words for the chooser's texts, in the user's language where Qt
// has them.
QString QtWords(const char* text) { return QCoreApplication::translate("QFileDialog", text); }

// Runs `work` on a counted detached thread of its own and hands its answer
// to `then` on the main thread, looked for by a timer of `context` (the work
// shares nothing else with it): gone with the context, a late answer is
// dropped. The work owns what it uses; one that raises answers T().
template <class T>
void AskOnWorker(QObject* context, std::function<T()> work, std::function<void(T)> then) {
    struct State {
        std::mutex mutex;
        std::optional<T> answer; // guarded by mutex
    };
    const auto state = std::make_shared<State>();
    StartDetachedThread([state, work = std::move(work)] {
        T answer{};
        try {
            answer = work();
        } catch (...) {
        }
        std::lock_guard lock(state->mutex);
        state->answer = std::move(answer);
    });
    auto* poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, context, [poll, state, then = std::move(then)] {
        std::optional<T> answer;
        {
            std::lock_guard lock(state->mutex);
            answer.swap(state->answer);
        }
        if (!answer) return;
        poll->stop();
        poll->deleteLater();
        then(std::move(*answer));
    });
    poll->start(10);
}

struct Entry {
    QByteArray name;
    QString shown;
    bool folder = false;
};

struct Listing {
    FolderItem folder; // the folder listed
    std::vector<Entry> entries;
};

// The entries of a folder as the chooser lists them: hidden names left out,
// folders (links to folders too) first, then by name.
std::vector<Entry> EntriesOf(const FolderItem& folder) {
    std::vector<Entry> entries;
    for (const ListedChild& child : folder.ChildrenWithFacts(StatLinks::Follow)) {
        const QByteArray name = child.item.NameBytes();
        if (name.startsWith('.')) continue;
        entries.push_back({name, QFile::decodeName(name), child.facts.isFolder});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.folder != b.folder) return a.folder;
        const int order = QString::localeAwareCompare(a.shown, b.shown);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    return entries;
}

// The folder asked for, or the nearest one above it that is there (a file's
// folder gone since), and its entries.
Listing ListNearest(const FolderItem& folder) {
    FolderItem at = folder;
    while (!at.IsNull()) {
        const FileStat facts = at.Stat(StatLinks::Follow);
        if (facts.exists && facts.isFolder) break;
        at = at.Parent();
    }
    if (at.IsNull()) at = folder;
    return {at, EntriesOf(at)};
}

// The patterns of a Qt name filter ("*.tif", "*.tiff" of "TIFF (*.tif *.tiff)").
QStringList PatternsOf(const QString& filter) {
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    if (open < 0 || !filter.endsWith(QLatin1Char(')'))) return filter.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return filter.mid(open + 1).chopped(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The first of the filters that lists the extension; -1 for none.
int FilterHolding(const QStringList& filters, const QString& extension) {
    if (extension.isEmpty()) return -1;
    for (int i = 0; i < filters.size(); ++i)
        if (PatternsOf(filters.at(i)).contains(QStringLiteral("*.") + extension, Qt::CaseInsensitive)) return i;
    return -1;
}

class ChooserWindow : public QDialog {
public:
    ChooserWindow(const FileChooser& c, QWidget* parent) : QDialog(parent), c_(c) {
        // No title of its own: Qt's dialog's for the mode.
        setWindowTitle(!c.title.isEmpty()                     ? c.title
                       : c.mode == FileChooser::Mode::Save   ? QtWords("Save As")
                       : c.mode == FileChooser::Mode::Folder ? QtWords("Find Directory")
                                                             : QtWords("Open"));
        setObjectName(QStringLiteral("FileChooser"));
        auto* column = new QVBoxLayout(this);

        auto* top = new QHBoxLayout();
        top->addWidget(PlainText::NewLabel(c.lookInLabel.isEmpty() ? QtWords("Look in:") : c.lookInLabel, this));
        path_ = new QLineEdit(this);
        path_->setObjectName(QStringLiteral("path"));
        top->addWidget(path_, 1);
        up_ = new QToolButton(this);
        up_->setObjectName(QStringLiteral("up"));
        up_->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
        up_->setToolTip(QtWords("Parent Directory"));
        connect(up_, &QToolButton::clicked, this, [this] {
            if (!folder_.Parent().IsNull()) Show(folder_.Parent());
        });
        top->addWidget(up_);
        column->addLayout(top);

        auto* places = new QHBoxLayout();
        const auto place = [&](QStandardPaths::StandardLocation location, const QString& path) {
            if (path.isEmpty()) return;
            auto* button = new QPushButton(QStandardPaths::displayName(location), this);
            button->setAutoDefault(false);
            button->setToolTip(path);
            const FolderItem there(path);
            connect(button, &QPushButton::clicked, this, [this, there] { Show(there); });
            places->addWidget(button);
            placeButtons_.push_back(button);
        };
        place(QStandardPaths::HomeLocation, QDir::homePath());
        place(QStandardPaths::DesktopLocation, QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
        place(QStandardPaths::PicturesLocation, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
        places->addStretch(1);
        column->addLayout(places);

        list_ = new QListWidget(this);
        list_->setObjectName(QStringLiteral("entries"));
        list_->setMinimumSize(480, 260);
        connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { Pick(item); });
        connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { Activate(item); });
        column->addWidget(list_, 1);

        auto* form = new QFormLayout();
        name_ = new QLineEdit(this);
        name_->setObjectName(QStringLiteral("name"));
        const QString nameLabel = !c.nameLabel.isEmpty()             ? c.nameLabel
                                  : c.mode == FileChooser::Mode::Folder ? QtWords("Directory:")
                                                                        : QtWords("File &name:");
        auto* nameCaption = PlainText::NewLabel(nameLabel, this);
        nameCaption->setBuddy(name_);
        form->addRow(nameCaption, name_);
        types_ = new QComboBox(this);
        types_->addItems(c.filters);
        if (!c.filters.isEmpty()) form->addRow(PlainText::NewLabel(QtWords("Files of type:"), this), types_);
        types_->setVisible(!c.filters.isEmpty());
        column->addLayout(form);

        auto* buttons = new QDialogButtonBox(this);
        const QString accepting = c.mode == FileChooser::Mode::Save     ? QtWords("&Save")
                                  : c.mode == FileChooser::Mode::Folder ? QtWords("&Choose")
                                                                        : QtWords("&Open");
        ok_ = buttons->addButton(accepting, QDialogButtonBox::AcceptRole);
        ok_->setDefault(true);
        buttons->addButton(QDialogButtonBox::Cancel);
        c.stop.AddTo(*buttons, *this);
        connect(buttons, &QDialogButtonBox::accepted, this, &ChooserWindow::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &ChooserWindow::reject);
        if (c.accessory) {
            column->addWidget(c.accessory);
            c.accessory->show();
        }
        column->addWidget(buttons);

        // The name as suggested, with the filter that holds its extension;
        // one no filter holds takes the first filter's, as Qt's dialog gives it.
        name_->setText(c.name);
        if (!c.filters.isEmpty()) {
            const int held = FilterHolding(c.filters, NameExtension(c.name));
            types_->setCurrentIndex(held < 0 ? 0 : held);
            if (held < 0) UseFilterExtension();
        }
        connect(types_, &QComboBox::currentIndexChanged, this, [this] {
            UseFilterExtension();
            Fill();
        });
        const QString named = name_->text();
        const qsizetype dot = named.lastIndexOf(QLatin1Char('.'));
        name_->setSelection(0, dot > 0 ? dot : named.size());
        name_->setFocus();

        Show(c.folder.IsNull() ? FolderItem(QDir::homePath()) : c.folder);
    }

    FolderItem Answer() const { return answer_; }

    void accept() override {
        if (waiting_) return;
        QWidget* focused = focusWidget();
        if (focused == list_ && list_->currentItem() && (list_->currentItem()->flags() & Qt::ItemIsEnabled)) {
            Activate(list_->currentItem());
            return;
        }
        if (focused == path_) {
            const FolderItem typed = ItemFor(path_->text());
            if (!typed.IsNull()) Show(typed);
            return;
        }
        const FolderItem chosen = name_->text().isEmpty() && c_.mode == FileChooser::Mode::Folder ? folder_
                                                                                                   : ItemFor(name_->text());
        if (!chosen.IsNull()) Check(chosen);
    }

private:
    // Lists the folder (or the nearest one above that is there) on a worker,
    // "Loading..." until its entries come.
    void Show(const FolderItem& folder) {
        if (waiting_) return;
        folder_ = folder;
        entries_.clear();
        listed_ = false;
        path_->setText(folder.NativePath());
        up_->setEnabled(!folder.Parent().IsNull());
        list_->clear();
        auto* loading = new QListWidgetItem(LoadingText(), list_);
        loading->setFlags(Qt::NoItemFlags);
        const int listing = ++listing_;
        AskOnWorker<Listing>(
            this, [folder] { return ListNearest(folder); },
            [this, listing](Listing listed) {
                if (listing != listing_) return; // another folder is shown since
                if (!listed.folder.IsNull() && listed.folder != folder_) {
                    folder_ = listed.folder;
                    path_->setText(folder_.NativePath());
                    up_->setEnabled(!waiting_ && !folder_.Parent().IsNull());
                }
                entries_ = std::move(listed.entries);
                listed_ = true;
                Fill();
            });
    }

    // The list of the folder's entries that the mode and filter show.
    void Fill() {
        if (!listed_) return; // "Loading..." stays
        list_->clear();
        QList<QRegularExpression> patterns;
        if (types_->currentIndex() >= 0)
            for (const QString& pattern : PatternsOf(types_->currentText()))
                patterns << QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                                               QRegularExpression::CaseInsensitiveOption);
        const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
        const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
        for (size_t i = 0; i < entries_.size(); ++i) {
            const Entry& entry = entries_[i];
            if (!entry.folder) {
                if (c_.mode == FileChooser::Mode::Folder) continue;
                if (!patterns.isEmpty() && std::none_of(patterns.begin(), patterns.end(), [&](const QRegularExpression& p) {
                        return p.match(entry.shown).hasMatch();
                    }))
                    continue;
            }
            auto* item = new QListWidgetItem(entry.folder ? folderIcon : fileIcon, entry.shown, list_);
            item->setData(Qt::UserRole, qulonglong(i));
        }
    }

    const Entry* EntryOf(const QListWidgetItem* item) const {
        if (!item || !(item->flags() & Qt::ItemIsEnabled)) return nullptr;
        const auto i = size_t(item->data(Qt::UserRole).toULongLong());
        return i < entries_.size() ? &entries_[i] : nullptr;
    }

    // A click names the entry (a folder only where folders are chosen).
    void Pick(const QListWidgetItem* item) {
        const Entry* entry = EntryOf(item);
        if (!entry || waiting_) return;
        if (entry->folder == (c_.mode == FileChooser::Mode::Folder)) {
            name_->setText(entry->shown);
            pickedBytes_ = entry->name;
        }
    }

    // A double click or Enter: a folder is gone into, a file chosen.
    void Activate(const QListWidgetItem* item) {
        const Entry* entry = EntryOf(item);
        if (!entry || waiting_) return;
        if (entry->folder) {
            Show(folder_.ChildBytes(entry->name));
            return;
        }
        name_->setText(entry->shown);
        pickedBytes_ = entry->name;
        Check(folder_.ChildBytes(entry->name));
    }

    // The item for a text the user typed or picked: a whole path as the
    // chooser's owner reads it; else the names from the folder shown, the
    // last one by its bytes where it is a listed or the suggested name.
    FolderItem ItemFor(const QString& typed) const {
        QString text = typed;
        if (text == QLatin1String("~") || text.startsWith(QLatin1String("~/"))) text = QDir::homePath() + text.mid(1);
        if (text.isEmpty()) return FolderItem();
        if (text.startsWith(QLatin1Char('/'))) return c_.itemForPath ? c_.itemForPath(text) : FolderItem(text);
        const QStringList parts = text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        FolderItem at = folder_;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QString& part = parts.at(i);
            if (part == QLatin1String(".")) continue;
            if (part == QLatin1String("..")) {
                if (!at.Parent().IsNull()) at = at.Parent();
                continue;
            }
            QByteArray bytes = QFile::encodeName(part);
            if (parts.size() == 1 && !pickedBytes_.isEmpty() && part == QFile::decodeName(pickedBytes_))
                bytes = pickedBytes_;
            else if (parts.size() == 1 && !c_.nameBytes.isEmpty() && part == c_.name)
                bytes = c_.nameBytes;
            at = at.ChildBytes(bytes);
        }
        return at;
    }

    // Looks at what the answer leads to on a worker, the accepting button
    // disabled meanwhile (Cancel still ends the chooser).
    void Check(const FolderItem& chosen) {
        Waiting(true);
        AskOnWorker<FileStat>(
            this, [chosen] { return chosen.Stat(StatLinks::Follow); },
            [this, chosen](FileStat facts) {
                Waiting(false);
                Checked(chosen, facts);
            });
    }

    void Checked(const FolderItem& chosen, const FileStat& facts) {
        const QString shown = QFile::decodeName(chosen.NameBytes());
        switch (c_.mode) {
            case FileChooser::Mode::Save:
                if (facts.exists && facts.isFolder) return GoInto(chosen);
                if (facts.exists && !MayReplace(shown)) return;
                return Answer(chosen);
            case FileChooser::Mode::Open:
                if (facts.exists && facts.isFolder) return GoInto(chosen);
                if (!facts.exists)
                    return Tell(QtWords("%1\nFile not found.\nPlease verify the correct file name was given.").arg(shown));
                return Answer(chosen);
            case FileChooser::Mode::Folder:
                if (!facts.exists || !facts.isFolder)
                    return Tell(
                        QtWords("%1\nDirectory not found.\nPlease verify the correct directory name was given.").arg(shown));
                return Answer(chosen);
        }
    }

    void GoInto(const FolderItem& folder) {
        name_->clear();
        pickedBytes_.clear();
        Show(folder);
        name_->setFocus();
    }

    void Answer(const FolderItem& chosen) {
        answer_ = chosen;
        QDialog::accept();
    }

    void Waiting(bool waiting) {
        waiting_ = waiting;
        ok_->setEnabled(!waiting);
        up_->setEnabled(!waiting && !folder_.Parent().IsNull());
        for (QPushButton* place : placeButtons_) place->setEnabled(!waiting);
    }

    // Where something stands under the name: replace it?
    bool MayReplace(const QString& shownName) {
        QMessageBox box(QMessageBox::Warning, windowTitle(), QtWords("%1 already exists.\nDo you want to replace it?").arg(shownName),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::No);
        PlainText::MessageBox(box); // the name as written
        return box.exec() == QMessageBox::Yes;
    }

    void Tell(const QString& text) {
        QMessageBox box(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
        PlainText::MessageBox(box);
        box.exec();
    }

    // The name takes the selected filter's first extension in place of its own.
    void UseFilterExtension() {
        if (c_.mode != FileChooser::Mode::Save) return;
        const QStringList patterns = PatternsOf(types_->currentText());
        const QString wanted = patterns.isEmpty() ? QString() : NameExtension(patterns.constFirst());
        QString name = name_->text();
        const QString own = NameExtension(name);
        if (own.isEmpty() || wanted.isEmpty() || wanted.contains(QLatin1Char('*'))) return;
        name.replace(name.size() - own.size(), own.size(), wanted);
        name_->setText(name);
    }

    const FileChooser& c_;
    QLineEdit* path_ = nullptr;
    QToolButton* up_ = nullptr;
    std::vector<QPushButton*> placeButtons_;
    QListWidget* list_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* types_ = nullptr;
    QPushButton* ok_ = nullptr;
    FolderItem folder_;            // the folder shown
    std::vector<Entry> entries_;   // its entries, once listed
    int listing_ = 0;              // the number of the folder's listing
    bool listed_ = false;          // its entries have come
    QByteArray pickedBytes_;       // the bytes of the entry last put into the name field
    bool waiting_ = false;         // an answer is being looked at
    FolderItem answer_;
};

} // namespace

QString NameExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? QString() : name.mid(dot + 1);
}

FolderItem FileChooser::Run() const {
    // The accessory is lent: it goes back before the chooser, its parent
    // meanwhile, is gone.
    const QPointer<QWidget> lent(accessory);
    QWidget* const owner = accessory ? accessory->parentWidget() : nullptr;
    ChooserWindow window(*this, QApplication::activeWindow());
    const bool accepted = window.exec() == QDialog::Accepted;
    if (lent) {
        lent->hide();
        lent->setParent(owner);
    }
    return accepted ? window.Answer() : FolderItem();
}

void FileChooser::SetLoadingText(std::function<QString()> text) {
    std::lock_guard lock(gLoadingMutex);
    gLoadingText = std::move(text);
}

} // namespace kavio
