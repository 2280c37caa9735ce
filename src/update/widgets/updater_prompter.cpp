/*
 * Implements the updater's Prompter interface with modal Qt dialogs titled "Online Update", each
 * placed over the widget given to setParentWidget; messageIcon maps the interface's icon kinds
 * onto QMessageBox icons.
 */
#include "update/widgets/updater_prompter.h"

#include <QFileDialog>
#include <QMessageBox>

namespace shutterhand {

namespace {

const QString kTitle = QStringLiteral("Online Update");

QMessageBox::Icon messageIcon(Prompter::Icon icon)
{
    switch (icon) {
    case Prompter::Icon::Information:
        return QMessageBox::Information;
    case Prompter::Icon::Question:
        return QMessageBox::Question;
    case Prompter::Icon::Warning:
        return QMessageBox::Warning;
    case Prompter::Icon::Error:
        return QMessageBox::Critical;
    }
    // Reached only for a value outside the four listed kinds, such as a cast integer; the box then
    // shows no icon.
    return QMessageBox::NoIcon;
}

}  // namespace

void UpdaterPrompter::showMessage(Icon icon, const QString& text)
{
    QMessageBox box(messageIcon(icon), kTitle, text, QMessageBox::Ok, m_parent);
    box.exec();
}

bool UpdaterPrompter::askYesNo(Icon icon, const QString& text)
{
    QMessageBox box(messageIcon(icon), kTitle, text, QMessageBox::Yes | QMessageBox::No, m_parent);
    // No is the default button, so pressing Enter declines, and any result other than Yes,
    // including a closed box, gives false.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString UpdaterPrompter::askSaveFileName(const QString& title, const QString& startPath, const QString& filter)
{
    // An empty string means the user cancelled, as Qt's dialog reports it.
    return QFileDialog::getSaveFileName(m_parent, title, startPath, filter);
}

QString UpdaterPrompter::askDirectory(const QString& title, const QString& startDir)
{
    return QFileDialog::getExistingDirectory(m_parent, title, startDir);
}

}  // namespace shutterhand
