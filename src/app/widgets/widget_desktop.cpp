/*
 * Hands an address to the desktop's default application through Qt.
 */
#include "app/widgets/widget_desktop.h"

#include <QDesktopServices>

namespace shutterhand {

void WidgetDesktop::openUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

}  // namespace shutterhand
