/*
 * Answers the Prompter questions with modal Qt dialogs over the parent widget. Each call blocks
 * until the user answers, and turns that answer into a bool or a path. Every message box carries
 * the title given at construction.
 */
#include "common/widgets/message_box_prompter.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace shutterhand {

namespace {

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
    // Reached only for a value that none of the cases lists; such a box shows no icon.
    return QMessageBox::NoIcon;
}

}  // namespace

void MessageBoxPrompter::showMessage(Icon icon, const QString& text)
{
    QMessageBox box(messageIcon(icon), m_title, text, QMessageBox::Ok, m_parent);
    box.exec();
}

bool MessageBoxPrompter::askYesNo(Icon icon, const QString& text)
{
    QMessageBox box(messageIcon(icon), m_title, text, QMessageBox::Yes | QMessageBox::No, m_parent);
    // With No as the default button, pressing Enter declines instead of confirming.
    box.setDefaultButton(QMessageBox::No);
    // The questions are German; without Qt's own translations the buttons would answer in English.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Ja"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Nein"));
    return box.exec() == QMessageBox::Yes;
}

QString MessageBoxPrompter::askSaveFileName(const QString& title, const QString& startPath, const QString& filter)
{
    // An empty string means the user cancelled the dialog.
    return QFileDialog::getSaveFileName(m_parent, title, startPath, filter);
}

QString MessageBoxPrompter::askDirectory(const QString& title, const QString& startDir)
{
    return QFileDialog::getExistingDirectory(m_parent, title, startDir);
}

}  // namespace shutterhand
