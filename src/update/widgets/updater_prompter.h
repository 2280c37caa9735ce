#pragma once

#include "common/prompter.h"

#include <QPointer>
#include <QWidget>

namespace shutterhand {

// The updater's questions and messages, with Qt's message boxes over its window.
class UpdaterPrompter : public Prompter {
public:
    void setParentWidget(QWidget* parent) { m_parent = parent; }

    void showMessage(Icon icon, const QString& text) override;
    bool askYesNo(Icon icon, const QString& text) override;
    QString askSaveFileName(const QString& title, const QString& startPath, const QString& filter) override;
    QString askDirectory(const QString& title, const QString& startDir) override;

private:
    QPointer<QWidget> m_parent;
};

}  // namespace shutterhand
