#include "tool/console_host.h"

#include <QProcess>
#include <QUrl>

namespace shutterhand {

void printLine(FILE* out, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out);
    std::fputc('\n', out);
    // Flushed at once, so lines on both streams keep their order.
    std::fflush(out);
}

void ConsolePrompter::showMessage(Icon icon, const QString& text)
{
    const bool problem = icon == Icon::Error || icon == Icon::Warning;
    printLine(problem ? stderr : stdout, problem ? QStringLiteral("shutterhand-tool: ") + text : text);
}

void ConsoleDesktop::openUrl(const QUrl& url) { QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString()}); }

}  // namespace shutterhand
