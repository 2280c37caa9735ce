/*
 * Keeps the log window's lines only while the book is open, and drops the oldest line once
 * MaxLines is reached. Each entry formats itself as local short date, time and message.
 */
#include "app/core/log_book.h"

#include <QLocale>

namespace shutterhand {

QString LogEntry::text() const
{
    const QLocale locale = QLocale::system();
    return locale.toString(time.date(), QLocale::ShortFormat) + u' ' + time.toString(QStringLiteral("HH:mm:ss"))
        + QStringLiteral("   ") + message;
}

void LogBook::open()
{
    m_open = true;
    m_entries.clear();
}

void LogBook::close()
{
    m_open = false;
    m_entries.clear();
}

const LogEntry* LogBook::add(LogKind kind, const QString& message)
{
    if (!m_open)
        return nullptr;
    // A full book loses its first, oldest entry before the new one is appended, so the count stays
    // at 10000.
    if (m_entries.size() >= MaxLines)
        m_entries.removeFirst();
    m_entries.append(LogEntry{kind, message, QDateTime::currentDateTime()});
    return &m_entries.last();
}

}  // namespace shutterhand
