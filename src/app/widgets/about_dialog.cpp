/*
 * Builds a fixed-size black about dialog: a large heading, a centred row with the last update
 * text, credits between two sunken separator lines, and a default close button that accepts. The
 * caller fills the heading and the update text afterwards through setVersion and setLastUpdate,
 * and both stay empty until then. White Verdana text on black comes from the dialog's style sheet,
 * so every label added here inherits it.
 */
#include "app/widgets/about_dialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace shutterhand {

namespace {

// Horizontal sunken frame used as a separator. The parent owns it, so the layout needs no cleanup.
QFrame* bevelLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

AboutDialog::AboutDialog(const QString& title, const QString& closeText, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutDialog"));
    setWindowTitle(title);
    setFixedSize(385, 209);
    setStyleSheet(QStringLiteral("QDialog { background: black; } QLabel { color: white; font-family: Verdana; }"));

    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("LabelHeading"));
    m_heading->setAlignment(Qt::AlignCenter);
    QFont large = m_heading->font();
    // The heading uses 1.6 times the dialog's default font size, in bold. For example, 9 pt
    // becomes 14.4 pt.
    large.setPointSizeF(large.pointSizeF() * 1.6);
    large.setBold(true);
    m_heading->setFont(large);

    m_update = new QLabel(this);
    m_update->setObjectName(QStringLiteral("LabelUpdate"));
    // Stretches on both sides keep the caption and the update label together as a centred pair.
    auto* updateRow = new QHBoxLayout;
    updateRow->addStretch();
    updateRow->addWidget(new QLabel(QStringLiteral("Letztes Update:"), this));
    updateRow->addWidget(m_update);
    updateRow->addStretch();

    auto* credits = new QLabel(QStringLiteral("Kamerasteuerung mit libgphoto2\n"
                                              "Oberfläche mit Qt 6 und QScintilla\n"
                                              "Bildverarbeitung mit libjpeg-turbo"),
                               this);
    credits->setAlignment(Qt::AlignCenter);

    auto* close = new QPushButton(closeText, this);
    close->setObjectName(QStringLiteral("ButtonClose"));
    // As the default button, Enter also closes the dialog through accept.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_heading);
    layout->addLayout(updateRow);
    layout->addWidget(bevelLine(this));
    layout->addWidget(credits);
    layout->addWidget(bevelLine(this));
    layout->addWidget(close, 0, Qt::AlignCenter);
}

// For example, version "2.1" gives the heading "Shutterhand V2.1".
void AboutDialog::setVersion(const QString& version) { m_heading->setText(QStringLiteral("Shutterhand V") + version); }

void AboutDialog::setLastUpdate(const QString& updateVer) { m_update->setText(updateVer); }

}  // namespace shutterhand
