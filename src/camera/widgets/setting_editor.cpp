#include "camera/widgets/setting_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include <cmath>

namespace shutterhand {

namespace {

// Enough decimals to show every step of the range, at most three.
int decimalsFor(double step)
{
    if (step <= 0 || step >= 1)
        return step > 0 && std::floor(step) == step ? 0 : 2;
    return std::min(3, static_cast<int>(std::ceil(-std::log10(step))) + 1);
}

QString numberText(double value) { return QString::number(value, 'g', 7); }

}  // namespace

SettingEditor::SettingEditor(const DeviceProperty& setting, QWidget* parent)
    : QWidget(parent)
    , m_kind(setting.kind)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    switch (m_kind) {
    case SettingKind::Choice:
        m_choices = new QComboBox(this);
        layout->addWidget(m_choices);
        // Only a choice the user makes counts, not the ones set while showing the camera's value.
        connect(m_choices, &QComboBox::activated, this, [this] { report(); });
        break;
    case SettingKind::Range:
        m_number = new QDoubleSpinBox(this);
        // A value counts once it is complete (Enter, leaving the field, or a step of the arrows).
        m_number->setKeyboardTracking(false);
        layout->addWidget(m_number);
        connect(m_number, &QDoubleSpinBox::valueChanged, this, [this] { report(); });
        break;
    case SettingKind::Toggle:
        m_toggle = new QCheckBox(this);
        layout->addWidget(m_toggle);
        connect(m_toggle, &QCheckBox::toggled, this, [this] { report(); });
        break;
    case SettingKind::Text:
    case SettingKind::Date:
        m_text = new QLineEdit(this);
        if (m_kind == SettingKind::Date)
            m_text->setPlaceholderText(QStringLiteral("JJJJ-MM-TT hh:mm:ss"));
        layout->addWidget(m_text);
        connect(m_text, &QLineEdit::editingFinished, this, [this] { report(); });
        break;
    }
    input()->setObjectName(QStringLiteral("SettingInput"));
    input()->installEventFilter(this);
    if (!setting.label.isEmpty() && setting.label != setting.Name)
        setToolTip(setting.label);
    showSetting(setting);
}

QWidget* SettingEditor::input() const
{
    if (m_choices)
        return m_choices;
    if (m_number)
        return m_number;
    if (m_toggle)
        return m_toggle;
    return m_text;
}

QString SettingEditor::value() const
{
    if (m_choices)
        return m_choices->currentText();
    if (m_number)
        return numberText(m_number->value());
    if (m_toggle)
        return m_toggle->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    return m_text->text();
}

void SettingEditor::refresh(const DeviceProperty& setting)
{
    if (setting != m_setting)
        showSetting(setting);
}

void SettingEditor::showSetting(const DeviceProperty& setting)
{
    m_setting = setting;
    m_shown = setting.Value;
    if (m_choices) {
        const QSignalBlocker blocker(m_choices);
        m_choices->clear();
        m_choices->addItems(setting.choices);
        // A camera may report a value its list does not offer (a shutter speed set on the camera body);
        // it is shown all the same.
        if (!setting.choices.contains(setting.Value))
            m_choices->insertItem(0, setting.Value);
        m_choices->setCurrentText(setting.Value);
    } else if (m_number) {
        const QSignalBlocker blocker(m_number);
        m_number->setDecimals(decimalsFor(setting.step));
        m_number->setRange(setting.minimum, setting.maximum);
        m_number->setSingleStep(setting.step > 0 ? setting.step : 1);
        m_number->setValue(setting.Value.toDouble());
    } else if (m_toggle) {
        const QSignalBlocker blocker(m_toggle);
        m_toggle->setChecked(setting.Value.trimmed() == QLatin1String("1"));
    } else {
        m_text->setText(setting.Value);
    }
}

void SettingEditor::setWaiting(bool waiting)
{
    m_waiting = waiting;
    setEnabled(!waiting);
    setCursor(waiting ? Qt::BusyCursor : Qt::ArrowCursor);
}

bool SettingEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in a text or number field hands the value to the camera, and nothing more: it must not also
    // press the dialog's default button, which would close the dialog before the camera has answered.
    // The field cannot keep the key itself, since it is disabled at once while the camera answers, and a
    // disabled widget passes its keys on to the dialog.
    if ((m_text || m_number) && watched == input() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_number)
                m_number->interpretText();
            report();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SettingEditor::report()
{
    if (m_waiting)
        return;
    const QString chosen = value();
    bool same = chosen == m_shown;
    if (m_number) {
        // The camera's text of a number ("5.0") and the field's ("5") are the same value.
        bool ok = false;
        const double shown = m_shown.toDouble(&ok);
        same = ok && std::abs(shown - m_number->value()) < 1e-6;
    }
    if (!same)
        emit edited(chosen);
}

}  // namespace shutterhand
