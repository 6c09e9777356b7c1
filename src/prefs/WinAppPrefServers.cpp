// The advanced page's server addresses: each field shows the address stored
// in the preferences (the build's default, or that none is set, as its
// placeholder) and stores what the user types the moment it changes.
#include "messages/MC.h"
#include "prefs/WinAppPref.h"
#include "reports/ServerAddress.h"

#include <QtWidgets/QLineEdit>

namespace kavio {

void WinAppPref::ServerFields_Open() {
    const std::pair<QLineEdit*, ServerAddress::Service> fields[] = {
        {EFReportServer(), ServerAddress::Service::Reports},
        {EFVerCheckServer(), ServerAddress::Service::VersionCheck}};
    for (const auto& [field, service] : fields) {
        const QString fallback = ServerAddress::BuildDefault(service);
        field->setPlaceholderText(fallback.isEmpty() ? MC::ServerNotSet() : fallback);
        field->setText(ServerAddress::Stored(service));
        connect(field, &QLineEdit::textChanged, this,
                [service](const QString& text) { ServerAddress::SetStored(service, text); });
    }
}

} // namespace kavio
