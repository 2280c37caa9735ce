#pragma once

#include "common/prompter.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace shutterhand {

// Asks the user with Qt's message boxes and file dialogs, over a window of the program. The program and
// the updater each use one, with their own title.
class MessageBoxPrompter : public Prompter {
public:
    explicit MessageBoxPrompter(QString title)
        : m_title(std::move(title))
    { }
    void setParentWidget(QWidget* parent) { m_parent = parent; }

    void showMessage(Icon icon, const QString& text) override;
    bool askYesNo(Icon icon, const QString& text) override;
    QString askSaveFileName(const QString& title, const QString& startPath, const QString& filter) override;
    QString askDirectory(const QString& title, const QString& startDir) override;

private:
    QString m_title;
    QPointer<QWidget> m_parent;
};

}  // namespace shutterhand
