/*
 * Makes outside text show literally in two ways: labels and message boxes are set to plain format,
 * while tool tips and window titles get the text itself rewritten. An event filter on the
 * application applies the message box treatment at each Show.
 */
#include "runtime/PlainText.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QTextDocument>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <algorithm>

namespace kavio::PlainText {

namespace {

// Sees every event of the application; acts on a message box's Show, which
// comes before the box lays itself out for showing.
class MessageBoxGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            if (auto* box = qobject_cast<QMessageBox*>(watched)) MessageBox(*box);
        // False lets the event go on to its target; true would swallow it.
        return false;
    }
};

bool IsLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == u'\v' || u == u'\f' || u == u'\u0085' || u == u'\u2028' || u == u'\u2029';
}

} // namespace

QLabel* Label(QLabel* label) {
    if (!label) return label;
    label->setTextFormat(Qt::PlainText);
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(label->textInteractionFlags() &
                                   ~(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard));
    return label;
}

QLabel* NewLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    // The format is set before the text, so the label never has to guess at it.
    Label(label);
    label->setText(text);
    return label;
}

void MessageBox(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    for (QLabel* label : box.findChildren<QLabel*>()) Label(label);
}

void KeepMessageBoxesPlain() {
    static QPointer<MessageBoxGuard> guard;
    QCoreApplication* app = QCoreApplication::instance();
    // The guard is the application's child and dies with it; the QPointer then turns null, so a
    // new application object can get a guard of its own.
    if (guard || !app) return;
    guard = new MessageBoxGuard(app);
    app->installEventFilter(guard);
}

QString ToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString WindowTitle(const QString& text) {
    QString shown = OneLine(text);
    return shown.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
}

QString OneLine(const QString& text) {
    if (std::none_of(text.cbegin(), text.cend(), IsLineBreak)) return text;
    // Characters are replaced one for one, so the length stays and a CR LF pair shows as two
    // marks.
    QString shown = text;
    for (QChar& c : shown)
        if (IsLineBreak(c)) c = QChar(kLineBreakMark);
    return shown;
}

} // namespace kavio::PlainText
