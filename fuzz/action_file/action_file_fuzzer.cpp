// Action files are shared between users, so their reader sees whatever bytes a file holds, and their
// writer whatever text a user typed. Each input is used both ways:
//  - as the bytes of a file: reading gives the fields or an error that leaves the action as it was, and
//    what was read is written and read back unchanged;
//  - split at its first two zero bytes into name, description and code, saved with WriteToFile and read
//    back unchanged, "]]>" inside a field included. Fields with a character XML cannot hold (control
//    characters other than tab and line ends, U+FFFE, U+FFFF) are refused, and the old file stays.
// "Unchanged" means up to the form of line ends: the writer puts CR LF into every field, and XML reads
// every line end as LF.

#include "actions/photo_event.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace shutterhand;

namespace {

[[noreturn]] void fail(const char* what, const QString& detail = {})
{
    std::fprintf(stderr, "%s %s\n", what, detail.toUtf8().constData());
    std::abort();
}

QString lineEndsAsLf(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// Reads the fields back from `bytes`, the file written from `action`; they must come back as they were.
void checkReadBack(const TPhotoEvent& action, const QByteArray& bytes)
{
    TPhotoEvent reread;
    const TPhotoEvent::ReadResult read = reread.LoadFromBytes(bytes);
    if (!read.ok())
        fail("a written action file cannot be read:", read.error + u'\n' + QString::fromUtf8(bytes));
    if (lineEndsAsLf(reread.Name) != lineEndsAsLf(action.Name)
        || lineEndsAsLf(reread.Description) != lineEndsAsLf(action.Description)
        || lineEndsAsLf(reread.Code) != lineEndsAsLf(action.Code))
        fail("the fields changed in writing and reading:", QString::fromUtf8(bytes));
}

QString field(const char* begin, const char* end)
{
    return QString::fromUtf8(begin, static_cast<qsizetype>(end - begin));
}

// Text decoded from UTF-8 holds no unpaired surrogates, so only these are left to refuse.
bool xmlCanHold(const QString& text)
{
    for (const QChar c : text) {
        if ((c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c.unicode() >= 0xFFFE)
            return false;
    }
    return true;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail("cannot read", path);
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail("cannot write", path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir folder;  // one for the whole run, removed when the run ends
    const char* bytes = reinterpret_cast<const char*>(data);
    const char* end = bytes + size;

    // The input as a file someone was given.
    TPhotoEvent given;
    given.Name = QStringLiteral("name before");
    given.Description = QStringLiteral("description before");
    given.Code = QStringLiteral("code before");
    given.Source = QStringLiteral("source before");
    const QByteArray file(bytes, static_cast<qsizetype>(size));
    if (given.LoadFromBytes(file).ok()) {
        if (given.Source != decodeActionFile(file))
            fail("the source is not the file's text");
        checkReadBack(given, given.toFileBytes());
    } else if (given.Name != QLatin1String("name before") || given.Description != QLatin1String("description before")
               || given.Code != QLatin1String("code before") || given.Source != QLatin1String("source before")) {
        fail("a file that could not be read changed the action");
    }

    // The input as the three fields a user typed.
    const char* firstZero = static_cast<const char*>(std::memchr(bytes, 0, size));
    const char* secondZero = firstZero
        ? static_cast<const char*>(std::memchr(firstZero + 1, 0, static_cast<std::size_t>(end - firstZero - 1)))
        : nullptr;
    TPhotoEvent typed;
    typed.Name = field(bytes, firstZero ? firstZero : end);
    if (firstZero)
        typed.Description = field(firstZero + 1, secondZero ? secondZero : end);
    if (secondZero)
        typed.Code = field(secondZero + 1, end);
    typed.SetFileName(folder.filePath(QStringLiteral("typed.evn")));
    const QByteArray before = QByteArrayLiteral("the file saved before");
    writeFile(typed.FileName, before);
    const FileResult saved = typed.WriteToFile();
    if (xmlCanHold(typed.Name) && xmlCanHold(typed.Description) && xmlCanHold(typed.Code)) {
        if (!saved.ok())
            fail("an action was not saved:", saved.error);
        checkReadBack(typed, readFile(typed.FileName));
    } else if (saved.ok() || readFile(typed.FileName) != before) {
        fail("an action with a character XML cannot hold was saved");
    }
    return 0;
}
