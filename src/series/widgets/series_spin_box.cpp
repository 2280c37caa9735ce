#include "series/widgets/series_spin_box.h"

#include <algorithm>
#include <limits>

namespace shutterhand {

SeriesSpinBox::SeriesSpinBox(int minimum, int maximum, QWidget* parent)
    : QSpinBox(parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
{
    // The widget's own range is open, so that a stored value outside the user's range can be shown;
    // the user's range is kept by stepping and on leaving the field.
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    setValue(minimum);
    // A value counts once the user has finished typing it, not at every digit (typing "120" must not
    // make a 1-second series for a moment).
    setKeyboardTracking(false);
    connect(this, &QAbstractSpinBox::editingFinished, this, &SeriesSpinBox::clampToRange);
}

void SeriesSpinBox::setStoredText(const QString& text)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok, 10);
    setValue(ok ? number : m_minimum);
}

void SeriesSpinBox::stepBy(int steps)
{
    const long long next = static_cast<long long>(value()) + steps;
    setValue(int(std::clamp<long long>(next, m_minimum, m_maximum)));
    selectAll();
}

QAbstractSpinBox::StepEnabled SeriesSpinBox::stepEnabled() const
{
    StepEnabled enabled = StepNone;
    if (value() < m_maximum)
        enabled |= StepUpEnabled;
    if (value() > m_minimum)
        enabled |= StepDownEnabled;
    return enabled;
}

void SeriesSpinBox::clampToRange()
{
    const int clamped = std::clamp(value(), m_minimum, m_maximum);
    if (clamped != value())
        setValue(clamped);
}

}  // namespace shutterhand
