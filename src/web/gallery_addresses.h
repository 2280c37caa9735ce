#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

namespace shutterhand {

// The IPv4 addresses of this computer's network interfaces that are up, loopback left out, in dotted
// form, in the order the system lists its interfaces.
QStringList LocalIpv4Addresses();

// The addresses guests type (or scan) to reach the gallery of a binding ("address:port"): one for an
// address of its own, one per address of `interfaces` for a binding to all addresses ("0.0.0.0"). Empty
// for a line that is no binding.
QStringList GalleryAddresses(const QString& binding, const QStringList& interfaces);

}  // namespace shutterhand
