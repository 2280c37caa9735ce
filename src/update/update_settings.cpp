#include "update/update_settings.h"

#include "common/legacy_text.h"

namespace shutterhand {

namespace {

const QString kSeparator = QStringLiteral("/:/");

struct SettingLine {
    const char* name;  // as written when the line is replaced
    const char* type;
    QString UpdateSettings::*field;
};

// The five settings the updater writes back, in the form it writes them.
const SettingLine kWrittenSettings[] = {
    {"UpdateVer", "Hidden", &UpdateSettings::UpdateVer},
    {"ProxyServer", "String", &UpdateSettings::ProxyServer},
    {"ProxyPort", "Integer", &UpdateSettings::ProxyPort},
    {"ProxyUsername", "String", &UpdateSettings::ProxyUsername},
    {"ProxyPassword", "String", &UpdateSettings::ProxyPassword},
};

// A value never starts a line of its own: a line break in it (from a server's date stamp or a pasted
// password) would otherwise write a further setting into var.dat.
QString oneLine(QString value)
{
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value;
}

QString UpdateSettings::*fieldNamed(const QString& name)
{
    if (equalsIgnoringAsciiCase(name, QStringLiteral("AppName")))
        return &UpdateSettings::AppName;
    if (equalsIgnoringAsciiCase(name, QStringLiteral("UpdateURL")))
        return &UpdateSettings::UpdateURL;
    for (const SettingLine& setting : kWrittenSettings) {
        if (equalsIgnoringAsciiCase(name, QLatin1String(setting.name)))
            return setting.field;
    }
    return nullptr;
}

}  // namespace

UpdateSettings settingsFromVarLines(const QStringList& lines)
{
    UpdateSettings settings;
    for (const QString& line : lines) {
        const qsizetype first = line.indexOf(kSeparator);
        const QString name = first < 0 ? line : line.left(first);
        QString UpdateSettings::*field = fieldNamed(name);
        if (!field)
            continue;
        const qsizetype second = first < 0 ? -1 : line.indexOf(kSeparator, first + kSeparator.size());
        settings.*field = second < 0 ? QString() : line.mid(second + kSeparator.size());
    }
    return settings;
}

QByteArray formatVarLines(const QStringList& lines, const UpdateSettings& settings)
{
    QString text;
    for (const QString& line : lines) {
        QString written = line;
        for (const SettingLine& setting : kWrittenSettings) {
            const QString prefix = QLatin1String(setting.name) + kSeparator;
            if (line.startsWith(prefix, Qt::CaseSensitive)) {
                written = prefix + QLatin1String(setting.type) + kSeparator + oneLine(settings.*setting.field);
                break;
            }
        }
        text += written + QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

QStringList varLinesFromBytes(const QByteArray& bytes) { return splitTextLines(decodeLegacyText(bytes)); }

}  // namespace shutterhand
