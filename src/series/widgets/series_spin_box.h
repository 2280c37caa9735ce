#pragma once

#include <QSpinBox>

namespace shutterhand {

// A spin field of the series window. The user can only choose values inside its range (stepping and
// leaving the field clamp), but a stored setting outside the range is shown and used as it is until
// the user edits the field. A stored text that is no number counts as the minimum.
class SeriesSpinBox : public QSpinBox {
    Q_OBJECT

public:
    SeriesSpinBox(int minimum, int maximum, QWidget* parent = nullptr);

    int userMinimum() const { return m_minimum; }
    int userMaximum() const { return m_maximum; }
    // Shows a stored setting: its decimal number, or the minimum for a text that is no number.
    void setStoredText(const QString& text);

    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;

private:
    void clampToRange();

    int m_minimum;
    int m_maximum;
};

}  // namespace shutterhand
