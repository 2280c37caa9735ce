/*
 * Builds the film progress dialog: a label, a bar and a cancel button. setProgress updates the bar
 * and the count text, and reject turns both the button and closing the window into a single
 * cancelRequested signal, without closing the dialog.
 */
#include "series/widgets/film_progress_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace shutterhand {

FilmProgressDialog::FilmProgressDialog(const LangText& langText, int total, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_langText(langText)
{
    setObjectName(QStringLiteral("FilmProgressDialog"));
    setWindowTitle(langText(120));
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(320);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("LabelFilmProgress"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgressBarFilm"));
    m_cancel = new QPushButton(langText(62), this);
    m_cancel->setObjectName(QStringLiteral("ButtonCancel"));
    m_cancel->setMinimumSize(75, 25);
    // The button and the close box both go through reject, so they behave the same.
    connect(m_cancel, &QPushButton::clicked, this, &FilmProgressDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);
    setProgress(0, total);
}

void FilmProgressDialog::setProgress(int written, int total)
{
    // With a total of 0 the range becomes 0..1 instead of 0..0, which QProgressBar would show as a
    // busy indicator.
    m_bar->setRange(0, std::max(total, 1));
    m_bar->setValue(written);
    // A language file of an older version may lack the text; the numbers alone still say enough.
    QString pattern = m_langText(121);
    // Both placeholders are required. For example, a pattern without %2 falls back so that 3 of 10
    // reads "3 / 10".
    if (!pattern.contains(QLatin1String("%1")) || !pattern.contains(QLatin1String("%2")))
        pattern = QStringLiteral("%1 / %2");
    // The first arg fills %1 with the written count and the second fills %2 with the total.
    m_label->setText(pattern.arg(written).arg(total));
}

QString FilmProgressDialog::text() const { return m_label->text(); }

void FilmProgressDialog::reject()
{
    // The dialog stays until the film's thread has stopped; the series window closes it then.
    if (m_cancelled)
        return;
    // The flag and the disabled button make the request fire once. QDialog::reject is not called,
    // so the dialog stays open.
    m_cancelled = true;
    m_cancel->setEnabled(false);
    emit cancelRequested();
}

}  // namespace shutterhand
