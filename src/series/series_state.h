#pragma once

#include <QString>
#include <QStringList>

namespace shutterhand {

// The state of a time-lapse series that the picture intake follows: whether a series asks for pictures,
// where its next picture goes, and the pictures it has so far.
class SeriesState {
public:
    bool SeriesMode() const { return m_seriesMode; }
    void SetSeriesMode(bool on) { m_seriesMode = on; }

    const QString& SeriesFileName() const { return m_seriesFileName; }
    void SetSeriesFileName(const QString& fileName) { m_seriesFileName = fileName; }

    // Adds the file to the series list only when it exists.
    void AddSeriesPicture(const QString& fileName);
    void ClearSeriesFiles() { m_seriesFiles.clear(); }
    // The list itself, not a copy: the film is made from it.
    QStringList& GetSeriesFiles() { return m_seriesFiles; }
    const QStringList& GetSeriesFiles() const { return m_seriesFiles; }

private:
    bool m_seriesMode = false;
    QString m_seriesFileName;
    QStringList m_seriesFiles;
};

}  // namespace shutterhand
