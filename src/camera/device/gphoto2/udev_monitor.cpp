#include "camera/device/gphoto2/udev_monitor.h"

#include <QSocketNotifier>

#include <libudev.h>

namespace shutterhand {

UdevMonitor::UdevMonitor(QObject* parent)
    : QObject(parent)
{ }

void UdevMonitor::UdevUnref::operator()(udev* handle) const { udev_unref(handle); }

void UdevMonitor::MonitorUnref::operator()(udev_monitor* handle) const { udev_monitor_unref(handle); }

// The notifier goes first (members are destroyed in reverse order), so that it never watches a closed
// socket.
UdevMonitor::~UdevMonitor() = default;

bool UdevMonitor::start()
{
    if (m_notifier)
        return true;
    m_udev.reset(udev_new());
    if (!m_udev)
        return false;
    m_monitor.reset(udev_monitor_new_from_netlink(m_udev.get(), "udev"));
    if (!m_monitor)
        return false;
    // Whole USB devices only; their interfaces would report every plug several times.
    if (udev_monitor_filter_add_match_subsystem_devtype(m_monitor.get(), "usb", "usb_device") < 0
        || udev_monitor_enable_receiving(m_monitor.get()) < 0)
        return false;
    const int fd = udev_monitor_get_fd(m_monitor.get());
    if (fd < 0)
        return false;
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &UdevMonitor::receive);
    return true;
}

void UdevMonitor::receive()
{
    bool changed = false;
    while (udev_device* device = udev_monitor_receive_device(m_monitor.get())) {
        udev_device_unref(device);
        changed = true;
    }
    if (changed)
        emit usbDevicesChanged();
}

}  // namespace shutterhand
