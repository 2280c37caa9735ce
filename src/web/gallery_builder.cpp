#include "web/gallery_builder.h"

#include "common/legacy_text.h"
#include "exif/exif_reader.h"
#include "web/gallery_page.h"
#include "web/thumbnail_batch.h"

#include <QFile>
#include <QSet>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace shutterhand {

namespace {

using ListedFile = GalleryBuilder::ListedFile;

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

bool endsWithJpg(const char* name, std::size_t length)
{
    if (length < 4)
        return false;
    const char* ext = name + length - 4;
    return ext[0] == '.' && (ext[1] | 0x20) == 'j' && (ext[2] | 0x20) == 'p' && (ext[3] | 0x20) == 'g';
}

bool isThumbnailName(const char* name, std::size_t length)
{
    static constexpr char suffix[] = "_thumb.jpg";
    return length >= sizeof suffix - 1
        && std::memcmp(name + length - (sizeof suffix - 1), suffix, sizeof suffix - 1) == 0;
}

// The files (not folders; links followed) directly in the folder whose names match "*.jpg" in any letter
// case, in the order the folder listing returns them. One pass of readdir and stat: the size and time of
// each file come with the listing, and the thumbnails are among the listed files. A thumbnail already
// known to be whole (`knownThumbnails`) is listed without a stat: thumbnails are only ever replaced by a
// rename of a complete file, so one that was whole stays whole while its name is listed; that spares
// half the stat calls of a page.
QList<ListedFile> listPictures(const QString& dir, const QSet<QString>& knownThumbnails, bool& sawLinks)
{
    sawLinks = false;
    QList<ListedFile> files;
    const std::unique_ptr<DIR, DirCloser> handle(::opendir(QFile::encodeName(dir).constData()));
    if (!handle)
        return files;
    const int dirFd = ::dirfd(handle.get());
    while (const dirent* entry = ::readdir(handle.get())) {
        const std::size_t length = std::strlen(entry->d_name);
        if (!endsWithJpg(entry->d_name, length))
            continue;
        // A link's target can change without an event in this folder.
        sawLinks = sawLinks || entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN;
        QString name = QFile::decodeName(QByteArray(entry->d_name, static_cast<qsizetype>(length)));
        if (entry->d_type == DT_REG && isThumbnailName(entry->d_name, length) && knownThumbnails.contains(name)) {
            files.append({std::move(name), 1, 0});
            continue;
        }
        struct stat info { };
        if (::fstatat(dirFd, entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode))
            continue;
        const qint64 modified = static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        files.append({std::move(name), static_cast<qint64>(info.st_size), modified});
    }
    return files;
}

QString exifText(const QByteArray& bytes) { return decodeLegacyText(bytes); }

}  // namespace

QByteArray GalleryBuilder::cellFor(const QString& path, const QString& name, qint64 size, qint64 modified,
                                   QHash<QString, CachedCell>& cells)
{
    const auto cached = m_cells.constFind(path);
    if (cached != m_cells.constEnd() && cached->size == size && cached->modified == modified) {
        cells.insert(path, *cached);
        return cached->cell;
    }
    TExif exif;
    exif.LoadExif(path);
    GalleryPicture picture;
    picture.fileName = name;
    picture.thumbnailName = ThumbnailName(name);
    picture.size = size;
    picture.model = exifText(exif.Model);
    picture.exposureTime = exifText(exif.ExposureTime);
    picture.flash = exif.Flash;
    picture.flashText = exifText(exif.FlashText);
    picture.fNumber = exifText(exif.FNumber);
    picture.maxApertureValue = exifText(exif.MaxApertureValue);
    const CachedCell cell{size, modified, GalleryCell(picture, m_locale)};
    cells.insert(path, cell);
    return cell.cell;
}

QByteArray GalleryBuilder::BuildGallery(const QString& imagesDir, const ThumbnailEvent& onCreate)
{
    if (imagesDir != m_thumbnailsDir) {
        m_wholeThumbnails.clear();
        m_thumbnailsDir = imagesDir;
        m_listingTrusted = false;
    }
    // The folder is listed again whenever anything in it may have changed; a listing without links,
    // under a watch that saw nothing since, is still the folder as it is.
    const bool changed = m_watch.changedSince(imagesDir);
    if (changed || !m_listingTrusted) {
        bool sawLinks = false;
        m_listing = listPictures(imagesDir, m_wholeThumbnails, sawLinks);
        m_listingTrusted = !sawLinks;
    }
    const QList<ListedFile>& listed = m_listing;

    // Thumbnails come first: the pictures whose thumbnail is not among the listed files (or is empty)
    // are handed to the batch, which raises the event for each and then makes them on every core. Every
    // thumbnail name ends in "_thumb.jpg", so only such files need to be looked up.
    QSet<QString> presentThumbnails;
    presentThumbnails.reserve(listed.size() / 2 + 1);
    for (const ListedFile& file : listed) {
        if (file.size > 0 && file.name.endsWith(QLatin1String("_thumb.jpg")))
            presentThumbnails.insert(file.name);
    }
    m_wholeThumbnails = presentThumbnails;
    QStringList missing;
    for (const ListedFile& file : listed) {
        if (file.name.endsWith(QLatin1String("_thumb.jpg")))
            continue;
        const QString thumbnail = ThumbnailName(file.name);
        if (thumbnail != file.name && !presentThumbnails.contains(thumbnail))
            missing.append(imagesDir + file.name);
    }
    if (!missing.isEmpty())
        MakeThumbnails(missing, false, onCreate, m_threads);

    QHash<QString, CachedCell> cells;
    cells.reserve(listed.size());
    QByteArray page;
    page.reserve(m_lastSize + 4096);
    int counter = 0;
    for (const ListedFile& file : listed) {
        if (file.name.endsWith(QLatin1String("_thumb.jpg")))
            continue;
        ++counter;
        page += cellFor(imagesDir + file.name, file.name, file.size, file.modified, cells);
        if (counter > 4) {
            counter = 0;
            page += kGalleryRowBreak;
        }
    }
    // Pictures that left the folder leave the cache too.
    m_cells.swap(cells);
    m_lastSize = page.size();
    return page;
}

}  // namespace shutterhand
