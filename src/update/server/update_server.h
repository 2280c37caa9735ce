#pragma once

#include "update/server/update_catalog.h"

#include <QAbstractHttpServer>
#include <QDateTime>
#include <QHash>
#include <QString>

namespace shutterhand {

// The update server: serves a folder laid out as the programs expect it. Requests to a path with a
// "stuff" folder in it get the file of that path below ROOT/stuff/ (GET, and HEAD for its length); every
// other path is the update script, which answers from ROOT/updates.xml:
//   ?ldate=D&short=1   <resultcount value="N"/>, N the number of files newer than D
//   ?ldate=D           the list of those files, with requestdate and each file's sha256
// The catalog is read at every query, so that a newly published update is served at once.
class UpdateServer : public QAbstractHttpServer {
    Q_OBJECT

public:
    explicit UpdateServer(const QString& root, QObject* parent = nullptr);

signals:
    // One line per answered request: client address, method, path with query, status.
    void requestAnswered(const QString& line);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    int answerScript(const QHttpServerRequest& request, QTcpSocket* socket);
    // `streaming` is set when the file goes out after this returns.
    int answerFile(const QHttpServerRequest& request, QTcpSocket* socket, const QString& ofile, bool& streaming);
    // The digest of a published file; cached while its size and time stay the same.
    QString digestOf(const CatalogEntry& entry);
    // The file below stuff/ that `ofile` names, or the empty text when it names none or lies outside.
    QString stuffFile(const QString& ofile) const;

    struct CachedDigest {
        qint64 size;
        QDateTime modified;
        QString sha256;
    };
    QString m_root;
    QHash<QString, CachedDigest> m_digests;
};

}  // namespace shutterhand
