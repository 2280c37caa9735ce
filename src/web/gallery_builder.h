#pragma once

#include "web/folder_watch.h"
#include "web/thumbnail.h"

#include <QByteArray>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QString>

namespace shutterhand {

// Builds the table cells of the gallery page from the pictures of the image folder. The page is built
// anew for every request, but a picture's cell (name, size and EXIF lines) is kept between requests as
// long as the picture's path, size and modification time stay the same, so that a page of hundreds of
// pictures does not read hundreds of EXIF blocks each time.
class GalleryBuilder {
public:
    // `threads` makes the missing thumbnails; 0 means one per core.
    explicit GalleryBuilder(int threads = 0)
        : m_threads(threads)
    { }

    // The cells of every "*.jpg" file directly in `imagesDir` (which ends in "/"), in the order the folder
    // lists them, five to a row, thumbnails ("_thumb.jpg", exactly this case) left out. Missing thumbnails
    // are made first: `onCreate` runs for each of them in list order on this thread, then the thumbnails
    // are made on all cores. A picture that cannot be decoded keeps its cell; its thumbnail stays missing.
    QByteArray BuildGallery(const QString& imagesDir, const ThumbnailEvent& onCreate);

    void setLocale(const QLocale& locale) { m_locale = locale; }

    // One "*.jpg" file of the folder as listed.
    struct ListedFile {
        QString name;
        qint64 size;      // bytes; 1 for a thumbnail known to be whole, which is not looked at again
        qint64 modified;  // nanoseconds since the epoch
    };

private:
    struct CachedCell {
        qint64 size = 0;
        qint64 modified = 0;  // nanoseconds since the epoch
        QByteArray cell;
    };
    QByteArray cellFor(const QString& path, const QString& name, qint64 size, qint64 modified,
                       QHash<QString, CachedCell>& cells);

    int m_threads;
    QLocale m_locale;
    QHash<QString, CachedCell> m_cells;
    // Thumbnails of the image folder seen whole (not empty) at the last listing.
    QString m_thumbnailsDir;
    QSet<QString> m_wholeThumbnails;
    qsizetype m_lastSize = 0;
    FolderWatch m_watch;
    QList<ListedFile> m_listing;
    bool m_listingTrusted = false;
};

}  // namespace shutterhand
