#pragma once

#include "actions/event_dispatcher.h"

namespace shutterhand {

class ScriptHost;

// Runs the code of a fired event's action with a fresh script runner: the context values $DeviceName
// and $Filename are put into the code, then it is compiled and run. Compile errors are dropped (the
// actions editor shows them); run-time errors are logged by the runner.
class ScriptActionRunner : public ActionRunner {
public:
    explicit ScriptActionRunner(ScriptHost& host)
        : m_host(host)
    { }
    void runAction(const ActionRun& run) override;

private:
    ScriptHost& m_host;
};

}  // namespace shutterhand
