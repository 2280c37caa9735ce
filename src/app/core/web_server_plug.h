#pragma once

#include "app/core/main_view.h"
#include "web/web_server_module.h"

namespace shutterhand {

// Connects the main window's menu entry "Webserver" (through the core) to the web server module.
class WebServerPlug : public WebServerControl {
public:
    explicit WebServerPlug(WebServerModule& module)
        : m_module(module)
    { }
    bool startServer() override { return m_module.StartServers(); }
    void stopServer() override { m_module.StopServers(); }

private:
    WebServerModule& m_module;
};

}  // namespace shutterhand
