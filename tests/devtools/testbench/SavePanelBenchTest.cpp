// The save-panel bench: the options offered for the typed name, the file
// written in the format chosen in the panel, cancel, the URL's holders, a
// name with no format, and the options inside the alert.
#include "devtools/testbench/WinDebugSandBox_SavePanel.h"

#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "model/bundle/BundlePictures.h"
#include "platform/cocoa/Panels.h"
#include "runtime/RuntimeException.h"
#include "support/ScopedLanguage.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageReader>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QSlider>
#include <gtest/gtest.h>

namespace kavio {
namespace {

// The options' controls the panel or alert is showing now.
QComboBox* SavePanelBenchFormat() {
    for (QWidget* w : QApplication::allWidgets()) {
        if (w->objectName() == QLatin1String("IKSaveOptionsFormat")) return static_cast<QComboBox*>(w);
    }
    return nullptr;
}

class SavePanelBenchTest : public ::testing::Test {
protected:
    // The texts compared are the Japanese ones.
    test::ScopedLanguage japanese;
    void TearDown() override {
        CocoaLibMod::NSSavePanel::SetRunner(nullptr);
        delete WinDebugSandBox_SavePanel::Instance();
    }
    // The panel answers with `path` after choosing `format` in its options
    // (empty: left as offered); nullopt path: Cancel.
    void Answer(std::optional<QString> path, const QString& format = QString()) {
        CocoaLibMod::NSSavePanel::SetRunner([this, path, format](const QString& suggested) {
            suggestedName = suggested;
            QComboBox* combo = SavePanelBenchFormat();
            offered = combo ? combo->currentData().toString() : QString();
            if (combo && !format.isEmpty()) combo->setCurrentIndex(combo->findText(format));
            return path;
        });
    }
    QStringList Messages() const { return prompter->MessageTexts(); }

    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope{prompter};
    QTemporaryDir tmp;
    WinDebugSandBox_SavePanel* bench = WinDebugSandBox_SavePanel::Shared();
    QString suggestedName;
    QString offered;
};

TEST_F(SavePanelBenchTest, WritesTheAboutPictureInTheChosenFormat) {
    const QString out = tmp.filePath(QStringLiteral("out.png"));
    bench->TFName()->setText(QStringLiteral("a.jpg"));
    Answer(out, QStringLiteral("PNG"));
    bench->BOpenSavePanel_Action();
    EXPECT_EQ(suggestedName, QStringLiteral("a.jpg"));
    EXPECT_EQ(offered, QStringLiteral("public.jpeg"));
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Selected OK!")});
    QImageReader reader(out);
    EXPECT_EQ(reader.format(), QByteArray("png"));
    const QImage written = reader.read().convertToFormat(QImage::Format_ARGB32);
    const QImage about = PicAbout()->Image().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(written, about);

    // The same file as JPEG when JPEG stays chosen, whatever the name says.
    Answer(out);
    bench->BOpenSavePanel_Action();
    EXPECT_EQ(QImageReader(out).format(), QByteArray("jpeg"));
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.png")});
}

TEST_F(SavePanelBenchTest, CancelKeepsTheUrlAndReleaseDropsIt) {
    // Nothing stored yet: both buttons do nothing.
    bench->BOpenSavePanel1_Action();
    bench->BReleaseURL_Action();
    EXPECT_TRUE(Messages().isEmpty());

    const QString out = tmp.filePath(QStringLiteral("kept.png"));
    bench->TFName()->setText(QStringLiteral("kept.png"));
    Answer(out);
    bench->BOpenSavePanel_Action();
    Answer(std::nullopt);
    bench->BOpenSavePanel_Action();
    bench->BOpenSavePanel1_Action();
    const QString url = QStringLiteral("file://") + out;
    EXPECT_EQ(Messages(), (QStringList{QStringLiteral("Selected OK!"), QStringLiteral("Canceled"), url}));

    bench->BReleaseURL_Action();
    EXPECT_EQ(Messages().last(), QStringLiteral("Retain count = 1"));
    EXPECT_FALSE(bench->ResultURL());
    bench->BOpenSavePanel1_Action();
    bench->BReleaseURL_Action();
    EXPECT_EQ(Messages().size(), 4);

    // Another holder counts too.
    Answer(out);
    bench->BOpenSavePanel_Action();
    const std::shared_ptr<CocoaLibMod::NSURL> held = bench->ResultURL();
    bench->BReleaseURL_Action();
    EXPECT_EQ(Messages().last(), QStringLiteral("Retain count = 2"));
}

TEST_F(SavePanelBenchTest, ANameWithoutAFormatWritesNothing) {
    for (const char* name : {"", "notes.txt", "scan.pdf"}) {
        SCOPED_TRACE(name);
        const QString out = tmp.filePath(QStringLiteral("out.img"));
        bench->TFName()->setText(QString::fromLatin1(name));
        Answer(out);
        EXPECT_THROW(bench->BOpenSavePanel_Action(), NilObjectException);
        EXPECT_EQ(offered, QString()); // no format offered
        EXPECT_FALSE(QFile::exists(out));
        // The URL was taken before the failure.
        ASSERT_TRUE(bench->ResultURL());
        EXPECT_EQ(bench->ResultURL()->absoluteString(), QStringLiteral("file://") + out);
    }
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(SavePanelBenchTest, TheAlertCarriesJpegOptions) {
    QString shownFormat;
    bool qualityShown = false;
    prompter->AnswerMessage([&](const MessageRequest&) {
        if (QComboBox* combo = SavePanelBenchFormat()) {
            shownFormat = combo->currentText();
            auto* quality = combo->parentWidget()->findChild<QSlider*>(QStringLiteral("IKSaveOptionsQuality"));
            qualityShown = quality && !quality->isHidden();
        }
        return MessageButton::Action;
    });
    bench->PushButton1_Action();
    ASSERT_EQ(prompter->Messages().size(), 1u);
    const MessageRequest alert = prompter->Messages().front();
    EXPECT_EQ(alert.message, QStringLiteral("IKSaveOptions.addSaveOptionsToVieのテストです。"));
    EXPECT_EQ(alert.action, QStringLiteral("OK"));
    EXPECT_EQ(alert.cancel, QStringLiteral("Cancel"));
    EXPECT_EQ(shownFormat, QStringLiteral("JPEG"));
    EXPECT_TRUE(qualityShown);
    // The alert's view and options lived for the click only.
    EXPECT_FALSE(SavePanelBenchFormat());
}

} // namespace
} // namespace kavio
