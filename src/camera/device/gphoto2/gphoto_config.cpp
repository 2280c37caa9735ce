/*
 * Translates between the camera library's configuration widget tree and the program's
 * DeviceProperty lists. PropertiesFromConfig walks the tree depth first through collect, skipping
 * nested "actions" sections, and turns each widget that holds a value into a property with
 * PropertyFromWidget, which reads its text value, read-only flag, label, kind and choices or
 * range, and renames the battery level and ISO settings. ConfigName maps those two renamed
 * properties back to configuration names, and SetWidgetValue parses text into a widget's own kind
 * of value before the caller sends it to the camera. ReadIdentity reads model, serial number and
 * manufacturer from named children of the root.
 */
#include "camera/device/gphoto2/gphoto_config.h"

#include "camera/device/battery_level.h"
#include "camera/device/device_ids.h"

#include <QDateTime>

#include <cmath>
#include <optional>

namespace shutterhand::gphoto {

namespace {

QString widgetName(CameraWidget* widget)
{
    // The pointer stays null if the call fails, so an unreadable name gives an empty string.
    const char* name = nullptr;
    gp_widget_get_name(widget, &name);
    return name ? QString::fromUtf8(name) : QString();
}

CameraWidgetType widgetType(CameraWidget* widget)
{
    // SECTION is the fallback when the type can't be read, so collect treats such a widget as a
    // container and walks its children.
    CameraWidgetType type = GP_WIDGET_SECTION;
    gp_widget_get_type(widget, &type);
    return type;
}

// The value of a setting as text; none for widgets that hold no value.
std::optional<QString> widgetValue(CameraWidget* widget)
{
    switch (widgetType(widget)) {
    case GP_WIDGET_TEXT:
    case GP_WIDGET_RADIO:
    case GP_WIDGET_MENU: {
        const char* text = nullptr;
        if (gp_widget_get_value(widget, &text) < GP_OK)
            return std::nullopt;
        // A null text gives an empty but present value, unlike a failed read, which gives none.
        return text ? QString::fromUtf8(text) : QString();
    }
    case GP_WIDGET_RANGE: {
        float value = 0;
        if (gp_widget_get_value(widget, &value) < GP_OK)
            return std::nullopt;
        // Seven significant digits suit a float: a third reads as "0.3333333" and 100 as "100".
        return QString::number(static_cast<double>(value), 'g', 7);
    }
    case GP_WIDGET_TOGGLE: {
        int value = 0;
        if (gp_widget_get_value(widget, &value) < GP_OK)
            return std::nullopt;
        return QString::number(value);
    }
    case GP_WIDGET_DATE: {
        int value = 0;
        if (gp_widget_get_value(widget, &value) < GP_OK)
            return std::nullopt;
        // A zero or negative time is shown as an empty value rather than as the epoch.
        if (value <= 0)
            return QString();
        // Local time in the same form SetWidgetValue parses, so a value read can be written back
        // unchanged.
        return QDateTime::fromSecsSinceEpoch(value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    default:
        // Any other widget type holds no value here, so it yields none and PropertyFromWidget
        // skips it.
        return std::nullopt;
    }
}

BatteryRange widgetRange(CameraWidget* widget)
{
    if (widgetType(widget) != GP_WIDGET_RANGE)
        return {};
    float minimum = 0, maximum = 0, step = 0;
    if (gp_widget_get_range(widget, &minimum, &maximum, &step) < GP_OK)
        return {};
    // The step is dropped; only the bounds go on to BatteryPercent.
    return {minimum, maximum};
}

QString findValue(CameraWidget* root, const char* name)
{
    CameraWidget* child = nullptr;
    if (gp_widget_get_child_by_name(root, name, &child) < GP_OK)
        return {};
    // A missing child, an unreadable value and a widget without a value all give an empty string.
    return widgetValue(child).value_or(QString()).trimmed();
}

QString widgetLabel(CameraWidget* widget)
{
    const char* label = nullptr;
    gp_widget_get_label(widget, &label);
    return label ? QString::fromUtf8(label) : QString();
}

// The choices of a menu or a list of radio buttons, in the camera's order.
QStringList widgetChoices(CameraWidget* widget)
{
    QStringList choices;
    // A negative result, an error code, leaves the loop unrun and the list empty.
    const int count = gp_widget_count_choices(widget);
    for (int i = 0; i < count; ++i) {
        const char* choice = nullptr;
        // A choice that can't be read is left out rather than stored as an empty string.
        if (gp_widget_get_choice(widget, i, &choice) >= GP_OK && choice)
            choices.append(QString::fromUtf8(choice));
    }
    return choices;
}

void collect(CameraWidget* widget, QList<DeviceProperty>& out, bool top)
{
    const CameraWidgetType type = widgetType(widget);
    if (type == GP_WIDGET_WINDOW || type == GP_WIDGET_SECTION) {
        // Only nested sections named "actions" are skipped; the root is walked whatever its name.
        if (!top && type == GP_WIDGET_SECTION && widgetName(widget) == QLatin1String("actions"))
            return;
        const int count = gp_widget_count_children(widget);
        for (int i = 0; i < count; ++i) {
            CameraWidget* child = nullptr;
            if (gp_widget_get_child(widget, i, &child) >= GP_OK)
                collect(child, out, false);
        }
        return;
    }
    // Leaf widgets without a value add nothing.
    if (std::optional<DeviceProperty> property = PropertyFromWidget(widget))
        out.append(*property);
}

}  // namespace

std::optional<DeviceProperty> PropertyFromWidget(CameraWidget* widget)
{
    // Rejecting widgets without a readable value first means every returned property has a Value.
    const std::optional<QString> value = widgetValue(widget);
    if (!value)
        return std::nullopt;
    int readOnly = 0;
    gp_widget_get_readonly(widget, &readOnly);
    const QString key = widgetName(widget);
    DeviceProperty property(key, *value, readOnly != 0);
    // key keeps the configuration name even after Name is renamed below, so isNamed still finds
    // "Exposure Index" as "iso".
    property.key = key;
    property.label = widgetLabel(widget);
    switch (widgetType(widget)) {
    case GP_WIDGET_RADIO:
    case GP_WIDGET_MENU:
        property.kind = SettingKind::Choice;
        property.choices = widgetChoices(widget);
        break;
    case GP_WIDGET_RANGE: {
        property.kind = SettingKind::Range;
        float minimum = 0, maximum = 0, step = 0;
        // If the range can't be read, minimum, maximum and step stay 0.
        if (gp_widget_get_range(widget, &minimum, &maximum, &step) >= GP_OK) {
            property.minimum = minimum;
            property.maximum = maximum;
            property.step = step;
        }
        break;
    }
    case GP_WIDGET_TOGGLE:
        property.kind = SettingKind::Toggle;
        break;
    case GP_WIDGET_DATE:
        property.kind = SettingKind::Date;
        break;
    default:
        break;
    }
    // ConfigName maps these two new names back to their configuration names.
    if (key == QLatin1String("batterylevel")) {
        property.Name = wia::PropertyBatteryStatus;
        // The camera's text is kept unless BatteryPercent yields a number, which then replaces it.
        if (const auto percent = BatteryPercent(property.Value, widgetRange(widget)))
            property.Value = QString::number(*percent);
    } else if (key == QLatin1String("iso")) {
        property.Name = wia::PropertyExposureIndex;
    }
    return property;
}

QString ConfigName(const QString& name)
{
    // Letter case is ignored; any other name, such as "shutterspeed", is used as the configuration
    // name unchanged.
    if (name.compare(wia::PropertyExposureIndex, Qt::CaseInsensitive) == 0)
        return QStringLiteral("iso");
    if (name.compare(wia::PropertyBatteryStatus, Qt::CaseInsensitive) == 0)
        return QStringLiteral("batterylevel");
    return name;
}

DeviceStatus SetWidgetValue(CameraWidget* widget, const QString& text)
{
    const QString trimmed = text.trimmed();
    int result = GP_OK;
    switch (widgetType(widget)) {
    // Text widgets get the text as typed, spaces included; menu and radio values are trimmed
    // first.
    case GP_WIDGET_TEXT:
    case GP_WIDGET_RADIO:
    case GP_WIDGET_MENU: {
        // The camera decides whether it takes a value that is not among the choices: some drivers offer
        // more than they list (a shutter speed in between), and a refusal comes from the camera itself.
        const QByteArray bytes = (widgetType(widget) == GP_WIDGET_TEXT ? text : trimmed).toUtf8();
        result = gp_widget_set_value(widget, bytes.constData());
        break;
    }
    case GP_WIDGET_RANGE: {
        bool ok = false;
        // Surrounding spaces are allowed; text that doesn't parse or gives infinity or NaN is
        // refused before the camera sees it.
        const float value = trimmed.toFloat(&ok);
        if (!ok || !std::isfinite(value))
            return deviceError(DeviceErrorKind::Failed, QStringLiteral("„%1“ ist keine Zahl.").arg(text));
        result = gp_widget_set_value(widget, &value);
        break;
    }
    case GP_WIDGET_TOGGLE: {
        int value = 0;
        // Accepts 1, on or true and 0, off or false, the words in any letter case; anything else,
        // such as "yes", is an error.
        if (trimmed == QLatin1String("1") || trimmed.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0
            || trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            value = 1;
        else if (trimmed != QLatin1String("0") && trimmed.compare(QLatin1String("off"), Qt::CaseInsensitive) != 0
                 && trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0)
            return deviceError(DeviceErrorKind::Failed, QStringLiteral("„%1“ ist weder 1 noch 0.").arg(text));
        result = gp_widget_set_value(widget, &value);
        break;
    }
    case GP_WIDGET_DATE: {
        // Read as local time, the form widgetValue writes.
        const QDateTime time = QDateTime::fromString(trimmed, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!time.isValid())
            return deviceError(DeviceErrorKind::Failed,
                               QStringLiteral("„%1“ ist keine Zeit der Form JJJJ-MM-TT hh:mm:ss.").arg(text));
        // The widget stores a date as whole seconds since the epoch in an int.
        const int value = static_cast<int>(time.toSecsSinceEpoch());
        result = gp_widget_set_value(widget, &value);
        break;
    }
    default:
        // Any other widget type has nothing to set.
        return deviceError(DeviceErrorKind::NotSupported, QStringLiteral("Diese Einstellung hat keinen Wert."));
    }
    // Only the widget is changed; a failure here is the library refusing the value, reported with
    // its own message.
    if (result < GP_OK)
        return deviceError(DeviceErrorKind::Failed, QString::fromUtf8(gp_result_as_string(result)));
    return deviceOk();
}

CameraIdentity ReadIdentity(CameraWidget* root)
{
    // A null root gives an empty identity, so PropertiesFromConfig can be called without a tree.
    if (!root)
        return {};
    return {findValue(root, "cameramodel"), findValue(root, "serialnumber"), findValue(root, "manufacturer")};
}

QList<DeviceProperty> PropertiesFromConfig(CameraWidget* root, const QString& fallbackName)
{
    const QString model = ReadIdentity(root).model;
    // Name always comes first; with a null root the list is just Name = fallbackName.
    QList<DeviceProperty> properties{{wia::PropertyName, model.isEmpty() ? fallbackName : model, true}};
    if (root)
        collect(root, properties, true);
    return properties;
}

}  // namespace shutterhand::gphoto
