#pragma once

#include "camera/device/device_types.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;

namespace shutterhand {

// The editor of one writable camera setting, fitted to its kind: a list of its choices, a number field
// for a range, a check box for a toggle, a line of text otherwise. It says when the user has chosen a
// new value; while the camera answers it is disabled, and afterwards it shows what the camera reports.
class SettingEditor : public QWidget {
    Q_OBJECT

public:
    explicit SettingEditor(const DeviceProperty& setting, QWidget* parent = nullptr);

    // The value as the editor shows it, as text the camera takes.
    QString value() const;
    // Shows the camera's value (and the setting's choices or range anew) without reporting an edit.
    void showSetting(const DeviceProperty& setting);
    // The same, but only when the camera's setting differs from the one shown last: a periodic read of
    // the camera does not undo what the user is typing or close a list the user has open.
    void refresh(const DeviceProperty& setting);
    // Disabled while the camera answers a change.
    void setWaiting(bool waiting);
    bool waiting() const { return m_waiting; }
    SettingKind kind() const { return m_kind; }

    // The widget the user works with (a combo box, spin box, check box or line edit), for tests.
    QWidget* input() const;

signals:
    // The user chose `value`, which differs from the camera's.
    void edited(const QString& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report();

    SettingKind m_kind;
    QString m_shown;           // the camera's value as last shown
    DeviceProperty m_setting;  // the camera's setting as last shown
    bool m_waiting = false;
    QComboBox* m_choices = nullptr;
    QDoubleSpinBox* m_number = nullptr;
    QCheckBox* m_toggle = nullptr;
    QLineEdit* m_text = nullptr;
};

}  // namespace shutterhand
