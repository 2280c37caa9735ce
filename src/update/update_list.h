#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace shutterhand {

// One file of an update, as the server's list names it.
struct UpdateEntry {
    QString name;    // bare file name: the download copy in tmp/ and the name at the destination
    QString dest;    // destination folder, ending with "/"; may contain "%WORKDIR%" for the program folder
    QString ofile;   // the file's path on the server, below "stuff/" beside the update script
    QString sha256;  // hexadecimal digest the downloaded bytes must have; empty when the list gives none
    bool operator==(const UpdateEntry&) const = default;
};

// The update list: the server's answer to the full query.
struct UpdateList {
    bool hasRequestDate = false;
    QString requestdate;  // the date stamp of this list, recorded as UpdateVer after an installation
    QList<UpdateEntry> entries;
};

// Reads the list: the direct children of the root element (of any name), in document order, element names
// compared with letter case; `requestdate` gives the date stamp (a later one replaces an earlier one),
// each `file` an entry with its attributes `name`, `dest` and `ofile` (all three required) and an optional
// `sha256`; other children are skipped. Malformed XML, a missing attribute, a file name that is not a bare
// name (see isBareFileName) and a digest that is not 64 hexadecimal digits are errors, with a message for
// the user.
Result<UpdateList, QString> ReadUpdateList(const QByteArray& answer);

// A name that stays inside the folder it is appended to: not empty, not "." or "..", and without "/" or "\".
bool isBareFileName(const QString& name);

}  // namespace shutterhand
