// AnswerNextChooser: drives the program's own file chooser (FileChooser,
// object name "FileChooser") from a test: a timer hands the next chooser,
// once it is shown, to `answer` every 10 ms until it returns true or the
// chooser has closed. A message box the chooser asks with is answered apart:
// while it shows, the chooser is not handed over. Main thread only.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <functional>
#include <memory>

namespace kavio::test {

inline void AnswerNextChooser(std::function<bool(QDialog&)> answer) {
    auto* timer = new QTimer();
    auto bound = std::make_shared<QPointer<QDialog>>();
    auto seen = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer, bound, seen] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        const bool closed = *seen && bound->isNull();
        if (!closed) {
            if (!dialog || dialog->objectName() != QLatin1String("FileChooser")) return;
            if (!*seen) *bound = dialog;
            *seen = true;
            if (dialog != bound->data() || !answer(*dialog)) return;
        }
        timer->stop();
        timer->deleteLater();
    });
    timer->start(10);
}

} // namespace kavio::test
