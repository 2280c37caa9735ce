/*
 * Keeps the series picture list; a name is added only when it is an existing regular file.
 */
#include "series/series_state.h"

#include <QFileInfo>

namespace shutterhand {

void SeriesState::AddSeriesPicture(const QString& fileName)
{
    if (QFileInfo(fileName).isFile())
        m_seriesFiles.append(fileName);
}

}  // namespace shutterhand
