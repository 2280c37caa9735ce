// Any bytes as a language file in the language folder, read by everything that reads one: the table
// (TLangControl::LoadFromFile), the display name from the first line, and the list of languages the
// menu offers. Besides not crashing, the readers must agree with each other and with the line rule:
// every line "number = text" whose number fits 32 bits is one entry, nothing else is.

#include "app/core/lang_table.h"
#include "common/legacy_text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace shutterhand;

namespace {

struct LangFolder {
    QTemporaryDir dir;
    QString path = dir.path() + QStringLiteral("/Lang/");
    bool ready = QDir().mkpath(path);
};

[[noreturn]] void fail(const char* what, const QString& detail = {})
{
    std::fprintf(stderr, "%s %s\n", what, detail.toUtf8().constData());
    std::abort();
}

// The number of an entry line, worked out apart from the loader: an optional sign and decimal digits
// that fit 32 bits, after the blanks around the field are dropped.
std::optional<int32_t> entryNumber(const QString& field)
{
    const QByteArray text = trimBlanks(field).toUtf8();
    const char* begin = text.constData();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-')
        ++begin;  // from_chars takes a minus sign only
    int32_t value = 0;
    const auto [rest, error] = std::from_chars(begin, end, value, 10);
    if (begin == end || error != std::errc() || rest != end)
        return std::nullopt;
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static LangFolder folder;  // one for the whole run, removed when the run ends
    if (!folder.ready)
        fail("no language folder");
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString file = folder.path + QStringLiteral("xx.dat");
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
            fail("cannot write the input");
    }

    TLangControl table;
    table.AddText(7, QStringLiteral("from before"));
    if (!table.LoadFromFile(file))
        fail("a readable language file was not loaded");

    // The entries, line by line, as the rule above gives them; the first of a number is the one found.
    const QStringList lines = splitTextLines(decodeLegacyText(bytes));
    int expectedCount = 0;
    QList<int32_t> seen;
    for (const QString& line : lines) {
        const QStringList fields = line.split(u'=');
        const std::optional<int32_t> number = fields.size() >= 2 ? entryNumber(fields.first()) : std::nullopt;
        if (!number)
            continue;
        ++expectedCount;
        if (seen.contains(*number))
            continue;
        seen.append(*number);
        const QString text = table.GetText(*number);
        if (text != trimBlanks(fields.at(1)))
            fail("entry with another text:", QString::number(*number) + u'=' + text + u'\n' + line);
    }
    if (table.Count() != expectedCount)
        fail("entries found:",
             QString::number(table.Count()) + QStringLiteral(" for ") + QString::number(expectedCount));
    if (!seen.contains(7) && !table.GetText(7).isEmpty())
        fail("an entry of the table before the loading survived");

    // The display name is the first line after its first "=", or the whole first line; a first line that
    // is an entry as well gives the same text to the table.
    const QString name = ReadLanguageName(file);
    const QString firstLine = lines.isEmpty() ? QString() : lines.first();
    const qsizetype equals = firstLine.indexOf(u'=');
    if (name != (equals < 0 ? firstLine : firstLine.mid(equals + 1)))
        fail("display name:", name + u'\n' + firstLine);
    if (equals >= 0) {
        if (const auto number = entryNumber(firstLine.left(equals)))
            if (table.GetText(*number) != trimBlanks(name.section(u'=', 0, 0)))
                fail("the first line reads differently as an entry and as the display name:", firstLine);
    }

    // The menu lists the file under its code, captioned with the display name.
    const QList<LanguageChoice> languages = listLanguages(folder.path);
    if (languages.size() != 1 || languages.first().code != QLatin1String("xx")
        || languages.first().caption != name + QStringLiteral(" (xx)"))
        fail("language list:", languages.isEmpty() ? QString() : languages.first().caption);
    if (findLanguageFile(folder.path, QStringLiteral("xx")) != file)
        fail("the language file is not found by its code");
    return 0;
}
