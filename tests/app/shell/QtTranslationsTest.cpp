#include "app/shell/QtTranslations.h"

#include "support/ScopedLanguage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTranslator>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace kavio {
namespace {

QString CancelText() {
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    return buttons.button(QDialogButtonBox::Cancel)->text();
}

// The Japanese interface has Qt's own texts (a standard button here, the
// file chooser's alike) in Japanese; the English one keeps Qt's English.
TEST(QtTranslations, TheJapaneseInterfaceSpeaksJapaneseInQtsOwnTextsToo) {
    {
        const test::ScopedLanguage english(QStringLiteral("en"));
        EXPECT_EQ(QtTranslations::Install(), nullptr);
        EXPECT_EQ(CancelText(), QStringLiteral("Cancel"));
    }
    const test::ScopedLanguage japanese;
    QTranslator* translator = QtTranslations::Install();
    ASSERT_NE(translator, nullptr) << "Qt's translations missing: scripts/install-deps.sh installs them";
    EXPECT_EQ(CancelText(), QStringLiteral("キャンセル"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("ファイル名(&N):"));
    QCoreApplication::removeTranslator(translator);
    delete translator;
    EXPECT_EQ(CancelText(), QStringLiteral("Cancel"));
}

} // namespace
} // namespace kavio
