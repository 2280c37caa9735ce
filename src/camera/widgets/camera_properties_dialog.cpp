/*
 * Shows what a camera offers on three tabbed lists in a fixed-size dialog, then lets the user
 * change writable settings in place. attachCamera puts a SettingEditor into the value column of
 * each writable property row. An edit calls SetProperty and marks that editor waiting. The
 * device's propertySet answer ends the wait, shows the camera's value again and prompts on a
 * refusal. A close asked for while an editor waits on a present camera is held in m_closing, and
 * each later answer tries it again. Rows, editors and device settings are tied together by name
 * through m_rows and m_editors.
 */
#include "camera/widgets/camera_properties_dialog.h"

#include "camera/camera_setting_access.h"
#include "camera/device/device.h"
#include "camera/widgets/setting_editor.h"
#include "common/prompter.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace shutterhand {

QIcon ReadOnlyMark()
{
    // Drawn on a transparent pixmap: a grey arc with two short legs forms the shackle, and an
    // amber rounded rectangle forms the body below it.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 90, 90), 1.6));
    painter.drawArc(QRectF(4.5, 1.5, 7, 8), 0, 180 * 16);
    painter.drawLine(QPointF(4.5, 5.5), QPointF(4.5, 7.5));
    painter.drawLine(QPointF(11.5, 5.5), QPointF(11.5, 7.5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 150, 40));
    painter.drawRoundedRect(QRectF(2.5, 7, 11, 8), 1.5, 1.5);
    return QIcon(pixmap);
}

CameraPropertiesDialog::CameraPropertiesDialog(const std::function<QString(int)>& langText, const CameraInfo& info,
                                               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("CameraPropertiesDialog"));
    setWindowTitle(langText(37));
    setFixedSize(320, 377);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControlCamera"));
    // The tabs end at y 337 (8 + 329), which leaves the close button at 344 to 369 inside the
    // fixed height of 377.
    m_pages->setGeometry(8, 8, 305, 329);
    m_properties = addPage(QStringLiteral("ListViewProperties"), QStringLiteral("TabProperties"), langText(38),
                           langText(41), langText(42));
    m_events = addPage(QStringLiteral("ListViewEvents"), QStringLiteral("TabEvents"), langText(39), langText(43),
                       langText(44));
    m_commands = addPage(QStringLiteral("ListViewCommands"), QStringLiteral("TabCommands"), langText(40), langText(45),
                         langText(44));

    const QIcon readOnly = ReadOnlyMark();
    for (const CameraInfoRow& row : info.properties) {
        auto* item = new QTreeWidgetItem(m_properties, {row.name, row.value});
        if (row.readOnly)
            item->setIcon(0, readOnly);
        // QMap::insert replaces an earlier entry, so with two rows of the same name only the later
        // row is tracked and can get an editor.
        m_rows.insert(row.name, item);
    }
    for (const CameraInfoRow& row : info.events)
        new QTreeWidgetItem(m_events, {row.name, row.value});
    for (const CameraInfoRow& row : info.commands)
        new QTreeWidgetItem(m_commands, {row.name, row.value});

    auto* close = new QPushButton(langText(46), this);
    close->setObjectName(QStringLiteral("ButtonRelease"));
    close->setGeometry(240, 344, 75, 25);
    close->setDefault(true);
    close->setAutoDefault(true);
    // Escape closes the dialog too (it is also the cancel button).
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // Without a primary screen, the dialog keeps the position the window system gives it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void CameraPropertiesDialog::attachCamera(Device* device, Prompter& prompter)
{
    m_device = device;
    m_prompter = &prompter;
    if (!device)
        return;
    for (auto row = m_rows.cbegin(); row != m_rows.cend(); ++row) {
        const DeviceProperty* setting = device->property(row.key());
        // A setting is edited only when the device's own Name equals the row's text exactly, and
        // only when the device calls it writable.
        if (!setting || setting->Name != row.key() || setting->IsReadOnly)
            continue;
        auto* editor = new SettingEditor(*setting);
        editor->setObjectName(QStringLiteral("Setting ") + row.key());
        // Copied into the lambda by value, because the iterator moves on before any edit arrives.
        const QString name = row.key();
        connect(editor, &SettingEditor::edited, this,
                [this, name](const QString& value) { changeSetting(name, value); });
        m_properties->setItemWidget(row.value(), 1, editor);
        m_editors.insert(name, editor);
    }
    connect(device, &Device::propertySet, this, &CameraPropertiesDialog::onSettingAnswered);
    connect(device, &Device::propertiesChanged, this, &CameraPropertiesDialog::showCameraValues);
    // Editors are only disabled here, not marked waiting; done() no longer holds a close for a
    // lost camera.
    connect(device, &Device::lost, this, [this] {
        for (SettingEditor* editor : std::as_const(m_editors))
            editor->setEnabled(false);
    });
}

void CameraPropertiesDialog::changeSetting(const QString& name, const QString& value)
{
    SettingEditor* editor = m_editors.value(name);
    if (!editor || !m_device)
        return;
    // The dialog stays usable while the camera answers; only this setting waits for it.
    editor->setWaiting(true);
    m_device->SetProperty(name, value);
}

void CameraPropertiesDialog::onSettingAnswered(const QString& name, const QString& value, const QString& error)
{
    SettingEditor* editor = m_editors.value(name);
    if (!editor || !editor->waiting()) {
        // A change asked for elsewhere (an action): its value is shown, its answer is not the dialog's.
        showCameraValues();
        return;
    }
    // A lost camera will not answer again, so the editor stays disabled and waiting rather than
    // inviting another change.
    editor->setWaiting(m_device && m_device->isLost());
    // The camera's value, also when it is the one it had before: the editor may show a refused one.
    if (const DeviceProperty* setting = m_device ? m_device->property(name) : nullptr)
        editor->showSetting(*setting);
    showCameraValues();
    if (!error.isEmpty() && m_prompter) {
        m_prompter->showMessage(Prompter::Icon::Warning, SettingRefusedMessage(name, value, error));
    }
    // done() checks every editor again, so a held close goes through only after the last waiting
    // setting has been answered.
    if (m_closing)
        done(*m_closing);
}

void CameraPropertiesDialog::done(int result)
{
    for (SettingEditor* editor : std::as_const(m_editors)) {
        // With no device, or a lost one, no answer can come, so the close is not held for it.
        if (editor->waiting() && m_device && !m_device->isLost()) {
            m_closing = result;
            return;
        }
    }
    // Cleared so that a later answer does not repeat a close that has already happened.
    m_closing.reset();
    QDialog::done(result);
}

void CameraPropertiesDialog::showCameraValues()
{
    if (!m_device)
        return;
    for (auto row = m_rows.cbegin(); row != m_rows.cend(); ++row) {
        const DeviceProperty* setting = m_device->property(row.key());
        if (!setting)
            continue;
        // The value column is updated for every known row, also for read-only rows that have no
        // editor.
        row.value()->setText(1, setting->Value);
        SettingEditor* editor = m_editors.value(row.key());
        // A setting that waits for the camera's answer keeps the value the user chose until it comes.
        if (editor && !editor->waiting())
            editor->refresh(*setting);
    }
}

QTreeWidget* CameraPropertiesDialog::addPage(const QString& objectName, const QString& pageObjectName,
                                             const QString& caption, const QString& first, const QString& second)
{
    auto* page = new QWidget;
    page->setObjectName(pageObjectName);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* list = new QTreeWidget(page);
    list->setObjectName(objectName);
    layout->addWidget(list);
    list->setColumnCount(2);
    list->setHeaderLabels({first, second});
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setIconSize(QSize(16, 16));
    // Column widths of 100 and 175 pixels (275 in all) fit inside the 305-pixel page less its
    // margins, so the last column is not stretched.
    list->header()->setStretchLastSection(false);
    list->setColumnWidth(0, 100);
    list->setColumnWidth(1, 175);
    m_pages->addTab(page, caption);
    return list;
}

}  // namespace shutterhand
