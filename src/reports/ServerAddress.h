// ServerAddress: where the program's two kinds of request to a web server
// go (the report upload, shared by error reports and comments, and the
// version check), and the rule an address must pass before anything leaves
// the machine.
//
// Each address is a user setting, a text in the preferences (the fields of
// the preferences window's advanced page write it); when none is stored the
// address the build was configured with is used, and a build names none
// unless KAVIO_MAKER_SERVER was given. So by default no server is set, and a
// feature that needs one says so (ProblemText) and sends nothing.
//
// Usable addresses: https with a host and no user name, or plain http to
// this machine's loopback interface (a local test server).
//
// Main thread only (the preferences are).
#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

namespace kavio::ServerAddress {

enum class Service { Reports, VersionCheck };

// The preference key of a service's address ("KavioSystemReport:Address",
// "VerCheckMng:ServerAddress").
QString Key(Service service);
// The address stored in the preferences, trimmed; empty when none is.
QString Stored(Service service);
// Stores an address (trimmed); an empty one removes it, so the build's
// default applies again.
void SetStored(Service service, const QString& address);
// The build's address for the service; empty when the build names no server.
QString BuildDefault(Service service);
// The address a request goes to: the stored one, else the build's.
QString Configured(Service service);

// The address as a URL when it may be used; an invalid URL else.
QUrl Usable(const QString& address);

enum class Problem { None, NotSet, NotUsable };
Problem Check(const QString& address);
inline Problem CheckConfigured(Service service) { return Check(Configured(service)); }

// What a feature of the service shows when it cannot use its configured
// address: that no server is set (or that the address cannot be used, with
// the address), that nothing was sent, and where the address is set. Empty
// when the address is usable.
QString ProblemText(Service service);

} // namespace kavio::ServerAddress
