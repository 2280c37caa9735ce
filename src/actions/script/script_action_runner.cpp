/*
 * Runs one fired action. A fresh interpreter takes the action's code and replaces $DeviceName and
 * $Filename with quoted literals, in that order, then compiles and runs it; the result is not
 * looked at.
 */
#include "actions/script/script_action_runner.h"

#include "actions/script/interpreter.h"

namespace shutterhand {

void ScriptActionRunner::runAction(const ActionRun& run)
{
    TInterpreter interpreter(m_host);
    interpreter.SetScript(run.code);
    interpreter.SetVariable(QStringLiteral("DeviceName"), run.deviceName, true);
    interpreter.SetVariable(QStringLiteral("Filename"), run.lastSavedFileName, true);
    interpreter.Run();
}

}  // namespace shutterhand
