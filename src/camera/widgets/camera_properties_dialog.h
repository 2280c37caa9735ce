#pragma once

#include "camera/camera_service.h"

#include <QDialog>
#include <QMap>
#include <QPointer>

#include <functional>
#include <optional>

class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace shutterhand {

class Device;
class Prompter;
class SettingEditor;

// "Kameraeigenschaften": what the connected camera offers on three pages (properties with their values
// and a mark for read-only ones, events, commands). Once the camera itself is attached, each writable
// setting gets an editor that fits it; a change goes to the camera without waiting for it, and the
// setting then shows what the camera reports.
class CameraPropertiesDialog : public QDialog {
    Q_OBJECT

public:
    // `langText` gives the captions by their numbers in the language table.
    CameraPropertiesDialog(const std::function<QString(int)>& langText, const CameraInfo& info,
                           QWidget* parent = nullptr);

    // Gives every writable setting of `device` an editor; refused values are reported through `prompter`.
    void attachCamera(Device* device, Prompter& prompter);
    // The editor of the setting shown in the row of that name; null for a read-only one.
    SettingEditor* settingEditor(const QString& name) const { return m_editors.value(name); }

    QTreeWidget* propertiesList() const { return m_properties; }

    // Closing waits (with the dialog usable) until the camera has answered every change, so that a
    // refusal is still told and nothing is left half done.
    void done(int result) override;
    QTreeWidget* eventsList() const { return m_events; }
    QTreeWidget* commandsList() const { return m_commands; }

private:
    QTreeWidget* addPage(const QString& objectName, const QString& pageObjectName, const QString& caption,
                         const QString& first, const QString& second);

    void changeSetting(const QString& name, const QString& value);
    void onSettingAnswered(const QString& name, const QString& value, const QString& error);
    void showCameraValues();

    QTabWidget* m_pages = nullptr;
    QPointer<Device> m_device;
    std::optional<int> m_closing;  // the result of a close that waits for the camera's answers
    Prompter* m_prompter = nullptr;
    QMap<QString, SettingEditor*> m_editors;  // by the row's name
    QMap<QString, QTreeWidgetItem*> m_rows;   // by the row's name
    QTreeWidget* m_properties = nullptr;
    QTreeWidget* m_events = nullptr;
    QTreeWidget* m_commands = nullptr;
};

// The 16 × 16 mark of a read-only property: a small padlock.
QIcon ReadOnlyMark();

}  // namespace shutterhand
