// The fault loops' world: the folder-window commands' fixture (real
// controllers on fake windows over a temporary home, tasks on a worker of
// the test's own, scripted answers) with the folders an operation writes
// (the user's folder, the data folder that holds the Trash, the settings
// folder) emptied before every run, a fresh prompter for every run (told =
// it was shown a message), and the rule's outcome reported line by line.
#pragma once

#include "FaultLoop.h"

#include "core/threads/MainThreadCallbackExecutor.h"
#include "fileops/FileOps.h"
#include "model/KavioFolderMng.h"
#include "folderview/commands/ofi/WritePathsFixture.h"
#include "picture/edit/TPicEditTurn.h"
#include "viewers/PictureViewerMng.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <gtest/gtest.h>
#include <iostream>

namespace kavio::faults {

class FaultFixture : public commands_test::WritePathsFixture {
protected:
    static void SetUpTestSuite() { FileOps::Init(); }

    // The user's folder, the data folder (the Trash), the settings folder.
    QByteArray User() const { return QFile::encodeName(Home()); }
    QByteArray Data() const { return QFile::encodeName(xdg_.Data()); }
    QByteArray Config() const { return QFile::encodeName(xdg_.Config()); }
    QList<QByteArray> Roots() const { return {User(), Data(), Config()}; }
    // The folder of the pictures, and the home Trash.
    QByteArray Pics() const { return User() + "/pics"; }
    QByteArray Trash() const { return Data() + "/Trash"; }

    // Empties the folders and starts a new prompter, answered by `answers`
    // in order (none: every question answered None).
    void Reset(const std::vector<MessageButton>& answers = {}) {
        for (const QByteArray& root : Roots()) {
            MakeFolder(root);
            Empty(root);
        }
        prompter = std::make_shared<ScriptedPrompter>();
        for (const MessageButton answer : answers) prompter->AnswerMessage(answer);
        ModMessage::SetPrompter(prompter);
    }
    // Whether a message was shown since the last Reset.
    bool Told() const { return !prompter->Messages().empty(); }
    std::vector<MessageRequest> Shown() const { return prompter->Messages(); }

    // Until the tasks queued and what they handed to the main thread (the
    // end's message) have run.
    void Finish() {
        for (int i = 0; i < 3; ++i) {
            Drain();
            MainThreadCallbackExecutor::ProcessPending();
            QCoreApplication::processEvents();
        }
    }

    static void MakeFolder(const QByteArray& path) { QDir().mkpath(QFile::decodeName(path)); }
    static void WritePicture(const QByteArray& path, int w, int h, QColor colour) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        // A gradient: the encoded file is not all one run of bytes.
        for (int y = 0; y < h; ++y) image.setPixel(y % w, y, qRgb(y % 256, 128, 255 - y % 256));
        const char* format = path.endsWith(".jpg") ? "JPEG" : "PNG";
        ASSERT_TRUE(image.save(QFile::decodeName(path), format)) << path.constData();
    }

    // Two pictures in their folder: a.png, b.jpg.
    void WritePictures() {
        MakeFolder(Pics());
        WritePicture(Pics() + "/a.png", 400, 300, Qt::red);
        WritePicture(Pics() + "/b.jpg", 300, 400, Qt::green);
    }
    // A folder window on the pictures with both selected.
    ViewerInterfaceRef PicturesWindow() {
        const KavioFolderRef folder = KavioFolderMng::NewKavioFolderForMainView(FolderItem::FromNativeBytes(Pics()));
        const ViewerInterfaceRef viewer = ViewerOn(folder);
        Select(folder, {QStringLiteral("a.png"), QStringLiteral("b.jpg")});
        return viewer;
    }
    // A picture tab on the file, turned clockwise (Image ▸ Rotate Clockwise).
    static PictureViewerStatusRef TurnedTab(const QByteArray& path) {
        auto tab = std::make_shared<PictureViewerStatus>();
        tab->File = KavioFile::New(FolderItem::FromNativeBytes(path));
        const EditablePictureRef img = tab->GetImg();
        EXPECT_TRUE(img);
        if (!img) return tab;
        TPicEditTurn turn(nullptr, true);
        const Picture turned = turn.Run(Variant(img->Picture(false))).ObjectAs<PictureObject>();
        EXPECT_TRUE(turned);
        img->Stack(nullptr);
        img->ChangePicture(turned, nullptr);
        return tab;
    }
    // A trash entry's deletion date differs from run to run.
    static QByteArray WithoutDate(const QByteArray& path, const QByteArray& bytes) {
        if (!path.endsWith(".trashinfo")) return bytes;
        QList<QByteArray> lines = bytes.split('\n');
        lines.removeIf([](const QByteArray& line) { return line.startsWith("DeletionDate="); });
        return lines.join('\n');
    }
    // A picture is one unit with its new forms (by the body of its name),
    // its place in the Trash and its entry there.
    std::function<QByteArray(const QByteArray&)> PictureUnits() const {
        return UnitByFirstName({Pics(), Trash() + "/files", Trash() + "/info"}, true);
    }

    // The unit of an item below one of the folders: the first name below
    // it (a picture and its new form share their name's body when
    // `byBody`: "a.png" and "a.tif" are one unit).
    static std::function<QByteArray(const QByteArray&)> UnitByFirstName(const QList<QByteArray>& folders,
                                                                        bool byBody = false) {
        return [folders, byBody](const QByteArray& path) {
            for (const QByteArray& folder : folders) {
                if (!path.startsWith(folder + '/')) continue;
                QByteArray name = path.mid(folder.size() + 1);
                name = name.left(name.indexOf('/') < 0 ? name.size() : name.indexOf('/'));
                if (byBody && name.indexOf('.') > 0) name = name.left(name.indexOf('.'));
                return name;
            }
            return QByteArray();
        };
    }

    static void ExpectKept(const Outcome& outcome) {
        std::string lines;
        const size_t shown = std::min<size_t>(outcome.faults.size(), 40);
        for (size_t i = 0; i < shown; ++i) lines += "\n  " + outcome.faults[i];
        if (outcome.faults.size() > shown) lines += "\n  and " + std::to_string(outcome.faults.size() - shown) + " more";
        EXPECT_TRUE(outcome.faults.empty()) << outcome.faults.size() << " broken:" << lines;
        std::cout << "  " << outcome.runs << " runs over " << outcome.calls << " write-path calls\n";
    }
};

} // namespace kavio::faults
