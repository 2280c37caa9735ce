#pragma once

#include "app/core/main_view.h"

namespace shutterhand {

// Opens documents and addresses with the desktop's default applications.
class WidgetDesktop : public DesktopServices {
public:
    void openUrl(const QUrl& url) override;
};

}  // namespace shutterhand
