/*
 * Lists this computer's IPv4 addresses and turns a binding line into the http addresses that reach
 * the gallery. GalleryAddresses parses and checks the binding, then either names its own address
 * or expands a wildcard into one address per entry of the given list.
 */
#include "web/gallery_addresses.h"

#include "web/web_files.h"

#include <QNetworkInterface>

namespace shutterhand {

QStringList LocalIpv4Addresses()
{
    QStringList addresses;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        // A down or loopback interface is skipped as a whole.
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress address = entry.ip();
            // Also drops a 127.x address that sits on an interface not flagged as loopback.
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
                addresses.append(address.toString());
        }
    }
    return addresses;
}

QStringList GalleryAddresses(const QString& binding, const QStringList& interfaces)
{
    const WebBinding parsed = ParseBinding(binding.trimmed());
    bool ok = false;
    const uint port = parsed.port.trimmed().toUInt(&ok, 10);
    QHostAddress address;
    // A non-numeric port, a port of 0 or above 65535, or an unparsable address gives an empty
    // list.
    if (!ok || port == 0 || port > 65535 || !address.setAddress(parsed.address.trimmed()))
        return {};
    const QString suffix = port == 80 ? QStringLiteral("/") : QStringLiteral(":%1/").arg(port);
    // With an empty `interfaces` list, a wildcard binding yields no address at all.
    if (address == QHostAddress::AnyIPv4 || address == QHostAddress::Any) {
        QStringList result;
        for (const QString& local : interfaces)
            result.append(QStringLiteral("http://") + local + suffix);
        return result;
    }
    return {QStringLiteral("http://") + address.toString() + suffix};
}

}  // namespace shutterhand
