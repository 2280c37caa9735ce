/*
 * Shows log entries as coloured, fixed-height lines in a tool window. On close, the window is
 * hidden rather than deleted. A user close only accepts the event and emits closedByUser, so the
 * owner decides what happens to the window and to the log book.
 */
#include "app/widgets/log_window.h"

#include "app/core/log_book.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QVBoxLayout>

namespace shutterhand {

// Notes are grey, Notices navy and Errors red. A kind outside the switch gets an invalid colour,
// which AddEntry skips, so such a line keeps the list's default foreground.
QColor logLineColour(LogKind kind)
{
    switch (kind) {
    case LogKind::Note:
        return QColor(128, 128, 128);
    case LogKind::Notice:
        return QColor(0, 0, 128);
    case LogKind::Error:
        return QColor(255, 0, 0);
    }
    return {};
}

LogWindow::LogWindow(const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("LogWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(title);
    resize(533, 138);
    move(315, 391);

    m_lines = new QListWidget(this);
    m_lines->setObjectName(QStringLiteral("ScrollBoxLog"));
    // Uniform rows of LineHeight pixels let the list skip measuring each of up to 10000 items.
    m_lines->setUniformItemSizes(true);
    m_lines->setSelectionMode(QAbstractItemView::NoSelection);
    m_lines->setFocusPolicy(Qt::NoFocus);
    m_lines->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_lines);
}

void LogWindow::AddEntry(const LogEntry& entry)
{
    // The window shows what the log book holds; the oldest lines go when it is full.
    while (m_lines->count() >= LogBook::MaxLines)
        delete m_lines->takeItem(0);
    auto* item = new QListWidgetItem(entry.text(), m_lines);
    item->setSizeHint(QSize(0, LineHeight));
    const QColor colour = logLineColour(entry.kind);
    if (colour.isValid())
        item->setForeground(colour);
    // Each new line scrolls into view, even if the user had scrolled up.
    m_lines->scrollToBottom();
}

void LogWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit closedByUser();
}

}  // namespace shutterhand
