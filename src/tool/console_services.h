#pragma once

#include "app/core/main_view.h"
#include "common/prompter.h"

#include <QProcess>
#include <QString>
#include <QUrl>

#include <cstdio>

namespace shutterhand {

// Writes a text and a line break, UTF-8, and flushes, so that lines reach a pipe at once.
inline void printLine(FILE* out, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out);
    std::fputc('\n', out);
    std::fflush(out);
}

// Nobody is there to answer: messages are printed, questions answered with No, dialogs cancelled.
class ConsolePrompter : public Prompter {
public:
    void showMessage(Icon, const QString& text) override { printLine(stdout, text); }
    bool askYesNo(Icon, const QString&) override { return false; }
    QString askSaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString askDirectory(const QString&, const QString&) override { return {}; }
};

class ConsoleDesktop : public DesktopServices {
public:
    void openUrl(const QUrl& url) override { QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString()}); }
};

}  // namespace shutterhand
