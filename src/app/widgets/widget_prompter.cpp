/*
 * Asks the user through modal Qt message boxes and file dialogs, each parented to `m_parent`.
 * Every message box carries the same title and maps the prompter's icon onto the matching Qt icon.
 */
#include "app/widgets/widget_prompter.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace shutterhand {

namespace {

// The title of every message box shown here.
const QString kTitle = QStringLiteral("Shutterhand");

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
    // Reached only when `icon` holds a value outside the four listed ones; the box then shows no
    // icon.
    return QMessageBox::NoIcon;
}

}  // namespace

void WidgetPrompter::showMessage(Icon icon, const QString& text)
{
    QMessageBox box(messageIcon(icon), kTitle, text, QMessageBox::Ok, m_parent);
    box.exec();
}

bool WidgetPrompter::askYesNo(Icon icon, const QString& text)
{
    QMessageBox box(messageIcon(icon), kTitle, text, QMessageBox::Yes | QMessageBox::No, m_parent);
    // With No as the default, pressing Enter without choosing declines.
    box.setDefaultButton(QMessageBox::No);
    // The questions are German; without Qt's own translations the buttons would answer in English.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Ja"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Nein"));
    // Any result other than Yes, closing the box included, gives false.
    return box.exec() == QMessageBox::Yes;
}

QString WidgetPrompter::askSaveFileName(const QString& title, const QString& startPath, const QString& filter)
{
    // Qt's dialog returns an empty string when the user cancels, and callers receive that
    // unchanged.
    return QFileDialog::getSaveFileName(m_parent, title, startPath, filter);
}

QString WidgetPrompter::askDirectory(const QString& title, const QString& startDir)
{
    // Returns an empty string on cancel, as the save dialog does.
    return QFileDialog::getExistingDirectory(m_parent, title, startDir);
}

void WidgetDesktop::openUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

}  // namespace shutterhand
