// Any bytes as an update server's answer: to the main program's short query, and to the updater's query for
// the list of files; and as the update server's own catalog, updates.xml, which a publisher may write by hand.
//
// - The short answer, received in chunks cut anywhere, counts as "no updates" exactly when the text of the
//   chunks, each cut at its first zero byte, holds <resultcount value="0"/> (checked against a plain
//   implementation of that rule).
// - A list the updater reads has only bare file names and proper digests; written again by the update
//   server's writer, it reads back to the same entries.
// - A catalog the server reads survives its writer and a second reading unchanged.

#include "update/server/update_catalog.h"
#include "update/update_check.h"
#include "update/update_http.h"
#include "update/update_list.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace shutterhand;

namespace {

[[noreturn]] void fail(const char* what, const QString& detail = {})
{
    std::fprintf(stderr, "%s %s\n", what, detail.toUtf8().constData());
    std::abort();
}

void checkShortAnswer(const QByteArray& answer)
{
    // Chunk lengths from the bytes themselves, so that every input is cut in its own way.
    QByteArray assembled;
    std::string plain;
    qsizetype at = 0;
    while (at < answer.size()) {
        const qsizetype length = 1 + static_cast<unsigned char>(answer[at]) % 17;
        const QByteArray chunk = answer.mid(at, length);
        appendAnswerChunk(assembled, chunk);
        const std::string piece(chunk.constData(), static_cast<size_t>(chunk.size()));
        plain += piece.substr(0, piece.find('\0'));
        at += length;
    }
    if (assembled != QByteArray::fromStdString(plain))
        fail("chunks assembled differently");
    const bool none = plain.find("<resultcount value=\"0\"/>") != std::string::npos;
    if (answerReportsNoUpdates(assembled) != none)
        fail("the short answer was read wrongly");
}

void checkUpdateList(const QByteArray& answer)
{
    const Result<UpdateList, QString> list = ReadUpdateList(answer);
    if (!list.ok()) {
        if (!list.error().startsWith(QStringLiteral("Die Liste der Updates ist fehlerhaft: ")))
            fail("an unreadable list without the list's message:", list.error());
        return;
    }
    QList<CatalogEntry> catalog;
    for (const UpdateEntry& entry : list.value().entries) {
        if (!isBareFileName(entry.name))
            fail("a path was taken for a file name:", entry.name);
        if (!entry.sha256.isEmpty() && (entry.sha256.size() != 64 || entry.sha256 != entry.sha256.toLower()))
            fail("a digest that is none:", entry.sha256);
        catalog.append({entry.name, entry.dest, entry.ofile, QStringLiteral("2024-01-01 00:00:00")});
    }
    qsizetype index = 0;
    const QByteArray written
        = listAnswer(catalog, catalog, [&](const CatalogEntry&) { return list.value().entries[index++].sha256; });
    const Result<UpdateList, QString> again = ReadUpdateList(written);
    if (!again.ok())
        fail("the server's list of a readable list is unreadable:", again.error());
    if (again.value().entries != list.value().entries)
        fail("the list changed on its way through the server's writer:", QString::fromUtf8(written));
    if (again.value().requestdate != QStringLiteral("2024-01-01 00:00:00") && !catalog.isEmpty())
        fail("the request date was not written:", again.value().requestdate);
}

void checkCatalog(const QByteArray& xml)
{
    const Result<QList<CatalogEntry>, QString> catalog = readCatalog(xml);
    if (!catalog.ok())
        return;
    const QByteArray written = formatCatalog(catalog.value());
    const Result<QList<CatalogEntry>, QString> again = readCatalog(written);
    if (!again.ok())
        fail("the written catalog is unreadable:", again.error());
    if (again.value() != catalog.value())
        fail("the catalog changed on its way through its writer:", QString::fromUtf8(written));
    for (const CatalogEntry& entry : catalog.value()) {
        if (!parseUpdateDate(entry.date).isValid())
            fail("a catalog entry without a date:", entry.date);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    checkShortAnswer(bytes);
    checkUpdateList(bytes);
    checkCatalog(bytes);
    return 0;
}
