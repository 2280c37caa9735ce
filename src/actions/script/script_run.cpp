/*
 * Builds the state one script run needs besides the engine. The four global objects share the
 * host, and Application is handed the host's live configuration without owning it. Configuration
 * parts a script reaches through properties get handles cached by object address, one per object
 * for the run.
 */
#include "actions/script/script_run.h"

#include "actions/script/script_host.h"

namespace shutterhand {

namespace {

template <typename Handle, typename Object>
Handle* cachedHandle(std::unordered_map<const void*, std::unique_ptr<Handle>>& cache,
                     const std::shared_ptr<Object>& object)
{
    if (!object)
        return nullptr;
    // operator[] inserts an empty pointer for an unseen address, so the first call for an object
    // creates its handle and later calls return that same handle.
    std::unique_ptr<Handle>& handle = cache[object.get()];
    if (!handle)
        handle = std::make_unique<Handle>(Handle{object});
    return handle.get();
}

// The live configuration belongs to the host and outlives every run; the run only borrows it.
std::shared_ptr<TSystemConfig> borrowed(TSystemConfig& config)
{
    // The aliasing constructor with an empty owner gives a pointer that shares no ownership and
    // never deletes the configuration.
    return std::shared_ptr<TSystemConfig>(std::shared_ptr<void>(), &config);
}

}  // namespace

ScriptRun::ScriptRun(ScriptHost& host)
    : application(host, borrowed(host.scriptConfig()))
    , camera(host)
    , file(host)
    , image(host)
    , m_host(host)
{ }

ScriptConfig* ScriptRun::handleFor(const std::shared_ptr<TSystemConfig>& config)
{
    return cachedHandle(m_configs, config);
}

ScriptVars* ScriptRun::handleFor(const std::shared_ptr<TVarContainer>& vars) { return cachedHandle(m_vars, vars); }

ScriptDirectorys* ScriptRun::handleFor(const std::shared_ptr<TDirectoryList>& directorys)
{
    return cachedHandle(m_directorys, directorys);
}

}  // namespace shutterhand
