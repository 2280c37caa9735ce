#pragma once

#include "app/core/main_view.h"
#include "common/prompter.h"

#include <QString>

#include <cstdio>

namespace shutterhand {

// Writes one line of text (UTF-8) and flushes, so that lines reach a pipe as they happen.
void printLine(FILE* out, const QString& text);

// The program's questions on the command line, where nobody answers: messages are printed (errors and
// warnings on standard error), questions answered with No, dialogs cancelled.
class ConsolePrompter : public Prompter {
public:
    void showMessage(Icon icon, const QString& text) override;
    bool askYesNo(Icon, const QString&) override { return false; }
    QString askSaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString askDirectory(const QString&, const QString&) override { return {}; }
};

// The desktop's "open" from the command line.
class ConsoleDesktop : public DesktopServices {
public:
    void openUrl(const QUrl& url) override;
};

}  // namespace shutterhand
