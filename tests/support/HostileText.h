// Texts from outside that Qt would take for markup, for the tests of the
// places that show names, scripts' texts and servers' replies. A picture of
// one loud colour lies in a temporary folder; the texts point at it, their
// slashes written as the entity "&#x2F;" so that each is a legal file name.
// A widget that reads such a text as markup draws the picture (MarkDrawn)
// or makes a link to it, which a click opens (ClickEverywhere, then
// Opened()): while the object lives, file: URLs handed to the desktop come
// here instead of to a program.
//
//   test::HostileText hostile;
//   for (const auto& c : hostile.Cases()) { ... show c.text in w ... }
//   EXPECT_FALSE(hostile.MarkDrawn(w));
//   hostile.ClickEverywhere(w);
//   EXPECT_TRUE(hostile.Opened().isEmpty());
//
// Main thread only.
#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

class QWidget;

namespace kavio::test {

class HostileText : public QObject {
    Q_OBJECT
public:
    HostileText();
    ~HostileText() override;

    struct Case {
        const char* label;
        QString text;
    };
    // A name that draws the picture, a name that is a big link to it, a
    // script's bold text, an entity, a line of tags broken in two.
    QList<Case> Cases() const;
    QString PictureName() const;
    QString LinkName() const;
    // The folder of the picture (names may be made in it).
    QString Folder() const { return dir_.path(); }

    // Whether a picture of the widget holds the mark's colour (a patch of
    // it, not a stray pixel of a font's edge).
    bool MarkDrawn(QWidget* widget) const;
    // Clicks every label in the widget at points 8 pixels apart.
    void ClickEverywhere(QWidget* widget) const;
    const QList<QUrl>& Opened() const { return opened_; }

public Q_SLOTS:
    void Open(const QUrl& url);

private:
    QTemporaryDir dir_;
    QString mark_;
    QList<QUrl> opened_;
};

} // namespace kavio::test
