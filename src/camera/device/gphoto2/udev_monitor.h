#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;
struct udev;
struct udev_monitor;

namespace shutterhand {

// Tells when USB devices come or go, from the kernel's device events (libudev). Lives on the UI thread;
// the events arrive through the event loop.
class UdevMonitor : public QObject {
    Q_OBJECT

public:
    explicit UdevMonitor(QObject* parent = nullptr);
    ~UdevMonitor() override;

    // False when the device events cannot be received (no udev, no permission).
    bool start();

signals:
    void usbDevicesChanged();

private:
    void receive();

    struct UdevUnref {
        void operator()(udev* handle) const;
    };
    struct MonitorUnref {
        void operator()(udev_monitor* handle) const;
    };

    // Declared in this order so that the monitor goes before the library context it was made from.
    std::unique_ptr<udev, UdevUnref> m_udev;
    std::unique_ptr<udev_monitor, MonitorUnref> m_monitor;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace shutterhand
