#pragma once

#include "imaging/rgb_image.h"

#include <QSize>
#include <QString>
#include <QStringList>

namespace shutterhand {

// What the camera session shows: the camera list and its buttons, the status line, the picture with its
// EXIF overlay and context menu. The main window implements it; a view without some of these controls
// ignores what it does not show, and a headless program has no view at all.
class CameraView {
public:
    virtual ~CameraView() = default;

    // The camera list: its entries, the selected one (-1: none) and whether it can be used.
    virtual void showCameraList(const QStringList& /*entries*/, int /*current*/, bool /*enabled*/) { }
    // "Auslösen", "Kamerainfos" and "Serienaufnahme...".
    virtual void setCameraControls(bool /*release*/, bool /*info*/, bool /*series*/) { }
    virtual void showStatus(const QString& /*text*/) { }
    // Shows the picture file in the picture frame; an empty name shows the built-in placeholder.
    virtual void showPicture(const QString& /*file*/) { }
    // The EXIF overlay's text (lines separated by CR LF) and whether it is shown.
    virtual void showExifOverlay(const QString& /*text*/, bool /*visible*/) { }
    // The context menu entry "Bild speichern unter...".
    virtual void setSaveAsEnabled(bool /*enabled*/) { }

    // --- live view
    // The entry "Live-Ansicht" and its button: whether the camera offers it and whether it is on.
    virtual void setLiveViewControls(bool /*available*/, bool /*running*/) { }
    // The size of the picture area that live frames are fitted into; empty: live frames are not shown.
    virtual QSize liveFrameArea() const { return {}; }
    // Shows a live frame, decoded at about `size` (which fits the area), centred in the picture area.
    virtual void showLiveFrame(const imaging::RgbImage& /*frame*/, QSize /*size*/) { }
};

}  // namespace shutterhand
