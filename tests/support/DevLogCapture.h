// Switches the developer log on while it lives and reads back its entries as
// "sender|message" rows from the log window; afterwards switches the log off
// and closes the window. Main thread.
#pragma once

#include "core/errors/LogMng.h"
#include "core/errors/WinKavioLog.h"
#include "support/TestSupport.h"

#include <QtCore/QStringList>
#include <QtWidgets/QTreeWidget>

namespace kavio::test {

class DevLogCapture {
public:
    DevLogCapture() { LogMng::SetLogMng_ShouldShowLog(true); }
    ~DevLogCapture() {
        LogMng::SetLogMng_ShouldShowLog(false);
        if (WinKavioLog* w = WinKavioLog::Instance()) delete w;
    }
    DevLogCapture(const DevLogCapture&) = delete;
    DevLogCapture& operator=(const DevLogCapture&) = delete;

    // The rows shown so far, once the window has taken what was queued.
    QStringList Rows() const {
        WaitUntil([] { return false; }, 20);
        QStringList out;
        const WinKavioLog* w = WinKavioLog::Instance();
        if (!w) return out;
        for (int i = 0; i < w->ListBox1()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = w->ListBox1()->topLevelItem(i);
            out << row->text(1) + QLatin1Char('|') + row->text(2);
        }
        return out;
    }
    int CountOf(const QString& row) const { return int(Rows().count(row)); }
    // Waits (up to the timeout) until the row has been shown `count` times.
    bool WaitFor(const QString& row, int count = 1, int timeoutMs = 20000) const {
        return WaitUntil([&] { return CountOf(row) >= count; }, timeoutMs);
    }
    void Clear() {
        Rows();
        if (WinKavioLog* w = WinKavioLog::Instance()) w->ListBox1()->clear();
    }
};

} // namespace kavio::test
