#pragma once

#include <QByteArray>
#include <QString>

namespace shutterhand {

// The Content-Type of a file served below the document root, by its extension.
QByteArray ContentTypeFor(const QString& path);

}  // namespace shutterhand
