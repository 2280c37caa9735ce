#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace shutterhand {

// The camera data a picture of the simulated camera carries in its EXIF block.
struct ExifShot {
    QByteArray make;
    QByteArray model;
    QByteArray dateTimeOriginal;  // "YYYY:MM:DD HH:MM:SS"
    std::uint32_t exposureNumerator = 1;
    std::uint32_t exposureDenominator = 125;
    std::uint32_t fNumberTimesTen = 56;
    std::uint16_t iso = 400;
    std::uint16_t flash = 0;
    std::uint32_t maxApertureTimesTen = 30;  // APEX value
};

// Puts the settings a picture was taken with into `shot`, from their texts as the camera shows them
// ("400", "1/125" or "30", "f/5.6"). A text that is no such value leaves its field as it was.
void SetExifExposure(ExifShot& shot, const QString& iso, const QString& shutterSpeed, const QString& aperture);

// The APP1 segment (marker, length, "Exif" header and a little-endian TIFF structure with the first
// and the EXIF directory) for `shot`.
QByteArray BuildExifSegment(const ExifShot& shot);

// Puts `segment` right after the start-of-image marker of `jpeg`; a JPEG without that marker is
// returned unchanged.
QByteArray InsertAfterStartOfImage(const QByteArray& jpeg, const QByteArray& segment);

}  // namespace shutterhand
