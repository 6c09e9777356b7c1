// FakeFileManager: the file manager on D-Bus as tests see it. Records every
// request as "ShowItems <uris>", "ShowFolders <uris>" or "OpenFolder <uri>"
// and answers `answer` to the first two (OpenFolder always succeeds). Install
// it with NSWorkSpace::SetFileManagerBridge. Main thread.
#pragma once

#include "platform/desktop/DesktopBridges.h"

#include <QtCore/QStringList>

namespace kavio::test {

class FakeFileManager : public desktop::FileManagerBridge {
public:
    bool answer = true;
    QStringList calls;
    bool ShowItems(const QStringList& uris) override {
        calls << QStringLiteral("ShowItems ") + uris.join(QLatin1Char(' '));
        return answer;
    }
    bool ShowFolders(const QStringList& uris) override {
        calls << QStringLiteral("ShowFolders ") + uris.join(QLatin1Char(' '));
        return answer;
    }
    bool OpenFolder(const QString& uri) override {
        calls << QStringLiteral("OpenFolder ") + uri;
        return true;
    }
};

} // namespace kavio::test
