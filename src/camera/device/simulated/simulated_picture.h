#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace shutterhand {

// A picture of the simulated camera: a colour field that changes from shot to shot with the time of
// the shot and its number written large on it, encoded as JPEG with an EXIF block like a camera's.
// Its brightness follows the exposure: `exposureStops` is the scene's light less what the settings
// took (positive: too much light), and the settings go into the EXIF block as the camera had them.
struct SimulatedShot {
    int width = 2400;
    int height = 1600;
    int number = 1;
    QDateTime time;
    QString model;
    double exposureStops = 0;
    QString iso;
    QString shutterSpeed;
    QString aperture;
};

// The JPEG file's bytes; empty when the encoder failed.
QByteArray RenderSimulatedPicture(const SimulatedShot& shot);
// A live view frame: the same clock picture with the frame's number (`shot.number`) on it, of the
// colours of picture `pictureNumber`, without EXIF block and at a lower quality, as cameras send them.
QByteArray RenderSimulatedLiveFrame(const SimulatedShot& shot, int pictureNumber);

}  // namespace shutterhand
