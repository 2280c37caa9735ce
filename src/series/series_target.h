#pragma once

#include "common/atomic_file.h"

#include <QString>

namespace shutterhand {

// The file of the series picture with the given number in the target folder: the folder's text, a
// separator unless it ends with one, "Serie_", the number without leading zeros and ".jpg".
QString SeriesPictureName(const QString& target, int number);

// Whether the folder already holds pictures of a series (files named "Serie_*.jpg").
bool HoldsEarlierSeries(const QString& target);

// Makes the target folder when it is missing and checks that a file can be written in it; the error
// names the folder.
FileResult PrepareSeriesTarget(const QString& target);

}  // namespace shutterhand
