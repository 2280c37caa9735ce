#pragma once

#include <QWidget>

namespace shutterhand {

// The picture at the left of the updater's window: a dark blue band with a camera and the arrows of an
// update, drawn rather than loaded, so that the updater needs no picture files.
class WizardPicture : public QWidget {
    Q_OBJECT

public:
    explicit WizardPicture(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace shutterhand
