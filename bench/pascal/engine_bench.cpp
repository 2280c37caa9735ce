// Speed of the script engine next to Lua 5.4 running the same programs in this process, and next to
// native code from Free Pascal for string building (several patterns, each for several step counts).
// Prints each figure, its reference and the ratio.
//
//   pascal_engine_bench [--fpc-concat PROGRAM]
//   pascal_engine_bench --firing-only
//
// PROGRAM is the Free Pascal build of concat.pas (run.sh makes it); without it that line is skipped.

#include "pascal/engine.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace shutterhand::pascal;
using Clock = std::chrono::steady_clock;

namespace {

// Returns the fastest of the rounds, in seconds. Starting at 1e300 lets the first round always
// replace it.
double bestOf(int rounds, const std::function<void()>& work)
{
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        auto start = Clock::now();
        work();
        double took = std::chrono::duration<double>(Clock::now() - start).count();
        best = std::min(best, took);
    }
    return best;
}

// ---- the script engine ----

std::unique_ptr<Engine> compiled(const char* script)
{
    // The ShowMessage routine is declared in the compile hook so the test scripts can report a
    // wrong result. A compile failure prints every diagnostic and exits. The engine returned can
    // be executed many times.
    auto engine = std::make_unique<Engine>();
    engine->setScript(script);
    engine->setCompileHook([](CompileContext& ctx) {
        ctx.declareRoutine("procedure ShowMessage(Message: string);", [](HostCall& c) {
            std::printf("    (script says %s)\n", std::string(c.string(0)).c_str());
        });
    });
    if (!engine->compile()) {
        for (const Diagnostic& d : engine->messages())
            std::fprintf(stderr, "%s\n", d.line().c_str());
        std::exit(1);
    }
    return engine;
}

// Only execution is timed. Compilation happened in compiled or the caller, so it is not part of
// the figure.
double runPascal(Engine& engine, int rounds)
{
    return bestOf(rounds, [&] {
        if (!engine.execute()) {
            std::fprintf(stderr, "run failed: %s\n", engine.errorText().c_str());
            std::exit(1);
        }
    });
}

// ---- Lua ----

double runLua(const char* chunk, int rounds, long long& result)
{
    // One Lua state serves every round. luaL_dostring compiles the chunk anew on each round, so
    // the Lua time includes parsing while runPascal's does not.
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    double t = bestOf(rounds, [&] {
        if (luaL_dostring(L, chunk) != LUA_OK) {
            std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
            std::exit(1);
        }
        // The chunk's return value is on top of the stack. Clearing the stack afterwards keeps it
        // from growing across rounds.
        result = lua_tointeger(L, -1);
        lua_settop(L, 0);
    });
    lua_close(L);
    return t;
}

// The ratio is ours / reference, so a value below 1 means ours was faster. Both values must be in
// the same unit.
void line(const char* what, double ours, const char* unit, const char* refName, double ref, const char* target)
{
    std::printf("%-34s ours %9.2f %s   %-12s %9.2f %s   ratio %5.2f   (target %s)\n", what, ours, unit, refName, ref,
                unit, ours / ref, target);
}

// ---- string building, next to Free Pascal ----

// The patterns of concat.pas, in the same order: three ways of appending to a text and one text built
// from several pieces at once. Each runs for several step counts, so that the time per step shows
// whether the work grows in proportion to the length.
struct ConcatPattern {
    // The label printed in the table.
    const char* what;
    // The Pascal statement placed as the loop body in the generated script.
    const char* loop;
};

// The position here matters: index k+1 is passed to the Free Pascal program as its pattern number.
const ConcatPattern kConcatPatterns[] = {
    {"s := s + piece", "s := s + piece;"},
    {"s := s + IntToStr(i) + ';'", "s := s + IntToStr(i) + ';';"},
    {"s := s + 'a' + 'b'", "s := s + 'a' + 'b';"},
    {"t := '<td>' + IntToStr(i) + ...", "begin t := '<td>' + IntToStr(i) + '</td>' + piece; n := n + Length(t); end;"},
};

// Runs the Free Pascal build; returns its best time in seconds (0 when it cannot run) and what it built.
double runFpc(const char* program, int pattern, int steps, int rounds, long long& built)
{
    // The arguments are the pattern number, step count and rounds. The program is expected to
    // print the microseconds taken and the number it built.
    std::string command = std::string("'") + program + "' " + std::to_string(pattern) + " " + std::to_string(steps)
        + " " + std::to_string(rounds);
    FILE* p = popen(command.c_str(), "r");
    double micros = 0;
    // A return of 0 is what stringBuilding reads as "no reference".
    if (p == nullptr)
        return 0;
    // If the output is not two numbers, the time is treated as missing.
    if (std::fscanf(p, "%lf %lld", &micros, &built) != 2)
        micros = 0;
    pclose(p);
    // Microseconds to seconds.
    return micros / 1e6;
}

void stringBuilding(const char* fpcConcat)
{
    // The time per step shows how the cost grows. If ns/step stays flat from 10000 to 300000
    // steps, the work grows in proportion to the length; if it climbs, each append costs more as
    // the text gets longer.
    const int stepCounts[] = {10000, 30000, 100000, 300000};
    std::printf("\nstring building                   steps    ours ms  ns/step    fpc -O2 ms  ns/step   ratio "
                "(target <= 2)\n");
    for (std::size_t k = 0; k < std::size(kConcatPatterns); ++k) {
        const ConcatPattern& pattern = kConcatPatterns[k];
        for (int steps : stepCounts) {
            // After the loop the script adds Length(s) to n and shows n. For the first pattern
            // with 10000 steps, s grows by 10 characters a step, so it shows 100000. In the fourth
            // pattern s stays empty, so n is the sum of the lengths of t.
            std::string script = "var\n  s, t, piece: string;\n  i: Integer;\n  n: Int64;\nbegin\n  piece := "
                                 "'abcdefghij';\n  s := '';\n  n := 0;\n  for i := 1 to "
                + std::to_string(steps) + " do\n    " + pattern.loop
                + "\n  n := n + Length(s);\n  ShowMessage(IntToStr(n));\nend.\n";
            // This stays -1 until the script's ShowMessage hands over its number.
            long long ours = -1;
            auto engine = std::make_unique<Engine>();
            engine->setScript(script);
            // The compile hook catches ShowMessage to read the result instead of printing it.
            engine->setCompileHook([&](CompileContext& ctx) {
                ctx.declareRoutine("procedure ShowMessage(Message: string);",
                                   [&](HostCall& c) { ours = std::stoll(std::string(c.string(0))); });
            });
            if (!engine->compile()) {
                // Only the first diagnostic is printed before the exit.
                std::fprintf(stderr, "%s\n", engine->messages().front().line().c_str());
                std::exit(1);
            }
            // Fewer rounds for the long runs keep the total time within bounds.
            int rounds = steps >= 100000 ? 5 : 10;
            double oursTime = runPascal(*engine, rounds);
            // ns/step is seconds / steps × 1e9.
            std::printf("%-32s %7d %10.2f %8.1f", pattern.what, steps, oursTime * 1e3, oursTime / steps * 1e9);
            long long theirs = -1;
            double fpcTime
                = fpcConcat != nullptr ? runFpc(fpcConcat, static_cast<int>(k) + 1, steps, rounds, theirs) : 0;
            if (fpcTime > 0)
                std::printf("   %10.2f %8.1f   %5.2f\n", fpcTime * 1e3, fpcTime / steps * 1e9, oursTime / fpcTime);
            else
                std::printf("   (no Free Pascal reference: pass --fpc-concat)\n");
            // A mismatch is only reported; the table goes on.
            if (fpcTime > 0 && theirs != ours)
                std::fprintf(stderr, "different results: ours %lld, Free Pascal %lld\n", ours, theirs);
        }
    }
    std::printf("\n");
}

// ---- one firing of an action, with the program's object model ----

struct Counter {
    // A linear list of name/value pairs. get returns an empty string for an unknown name. set
    // replaces the first match or appends a new pair. The action raises PictureCounter from 41 on
    // each firing.
    std::vector<std::pair<std::string, std::string>> vars{{"PictureCounter", "41"}, {"Images", "/srv/www/"}};
    std::string get(std::string_view name)
    {
        for (auto& v : vars) {
            if (v.first == name)
                return v.second;
        }
        return {};
    }
    void set(std::string_view name, std::string_view value)
    {
        for (auto& v : vars) {
            if (v.first == name) {
                v.second = value;
                return;
            }
        }
        vars.emplace_back(name, value);
    }
};

// The host state behind Application: vars and dirs back Config.Vars and Config.Directorys. saved
// counts SaveToFile calls and shown counts ShowMessage calls.
struct Objects {
    Counter vars;
    Counter dirs;
    int saved = 0;
    int shown = 0;
};

// The object model's declaration texts, built once per process and shared by every firing.
std::pair<std::shared_ptr<ImportSet>, std::shared_ptr<ImportSet>> objectModel()
{
    // Each declaration is a heading text plus a host callback. The callbacks cast c.self to
    // Counter or Objects, so the objects bound at run time must be of those types. Callbacks with
    // an empty body only make the declaration exist.
    auto config = std::make_shared<ImportSet>("Configuration");
    config->addType("TVar", "record Name : string; VarType : string; Value : string; end");
    config->addClass("TVarContainer");
    config->addMethod("TVarContainer", "Function GetValueByName( Name : string) : string",
                      [](HostCall& c) { c.setResult(c.self<Counter>()->get(c.string(0))); });
    config->addMethod("TVarContainer", "Procedure SetValueByName( Name, Value : string)",
                      [](HostCall& c) { c.self<Counter>()->set(c.string(0), c.string(1)); });
    config->addMethod("TVarContainer", "Procedure InitValueByName( Name, VarType, Value : string)", [](HostCall&) {});
    config->addMethod("TVarContainer", "Function GetValueByID( Index : Integer) : TVar", [](HostCall&) {});
    config->addMethod("TVarContainer", "Function Count : Integer",
                      [](HostCall& c) { c.setResult(static_cast<int64_t>(c.self<Counter>()->vars.size())); });
    config->addMethod("TVarContainer", "Procedure Clear", [](HostCall&) {});
    config->addType("TDirectory", "record Dirname : string; Value : string; end");
    config->addClass("TDirectoryList");
    config->addMethod("TDirectoryList", "Function GetDirectoryByName( Dirname : string) : string",
                      [](HostCall& c) { c.setResult(c.self<Counter>()->get(c.string(0))); });
    config->addMethod("TDirectoryList", "Procedure SetDirectory( Dirname, Value : string)", [](HostCall&) {});
    config->addMethod("TDirectoryList", "Function GetDirectoryByID( Index : Integer) : TDirectory", [](HostCall&) {});
    config->addMethod("TDirectoryList", "Function Count : Word", [](HostCall&) {});
    config->addClass("TSystemConfig");
    // The property hands out a pointer to the member, so script calls on Config.Vars reach
    // objects.vars itself.
    config->addProperty("TSystemConfig", "Vars", "TVarContainer", PropertyAccess::ReadOnly,
                        [](HostCall& c) { c.setResultObject(&c.self<Objects>()->vars); });
    config->addProperty("TSystemConfig", "Directorys", "TDirectoryList", PropertyAccess::ReadOnly,
                        [](HostCall& c) { c.setResultObject(&c.self<Objects>()->dirs); });
    config->addProperty("TSystemConfig", "Version", "string", PropertyAccess::ReadOnly,
                        [](HostCall& c) { c.setResult("1.0"); });
    // The Application set is given the Configuration set, so its declarations can name
    // TSystemConfig.
    auto app = std::make_shared<ImportSet>("Application", std::vector<std::shared_ptr<const ImportSet>>{config});
    app->addType("TImageSaveType", "( STAuto, STFilename, STDialog )");
    app->addClass("TMyApplication");
    for (const char* heading : {"Procedure close", "Procedure SelectDevice( DeviceName : string)",
                                "Procedure StartApp( AppName : string; Parameter : string)", "Procedure ShowCameraInfo",
                                "Procedure ShowInfo", "Procedure TakePicture"})
        app->addMethod("TMyApplication", heading, [](HostCall&) {});
    // Config returns the same Objects that is bound as Application. This is what lets the
    // TSystemConfig properties cast self to Objects.
    app->addMethod("TMyApplication", "Function Config : TSystemConfig",
                   [](HostCall& c) { c.setResultObject(c.self<Objects>()); });
    app->addClass("TMyCamera");
    app->addMethod("TMyCamera", "Procedure DeleteItems", [](HostCall&) {});
    app->addClass("TMyFile");
    app->addMethod("TMyFile", "Procedure Delete( Filename : string)", [](HostCall&) {});
    app->addClass("TMyImage");
    // This uses the engine's user data, which is objects, rather than self, since the Image object
    // is bound to an empty stub.
    app->addMethod("TMyImage", "Procedure SaveToFile( SaveType : TImageSaveType; const Filename : string)",
                   [](HostCall& c) { ++static_cast<Objects*>(c.userData())->saved; });
    app->addMethod("TMyImage", "Procedure ToClipboard", [](HostCall&) {});
    app->addMethod("TMyImage", "Procedure Clear", [](HostCall&) {});
    // Width is fixed at 3000, so the action's Width > 0 branch saves on every firing.
    app->addProperty("TMyImage", "Count", "Integer", PropertyAccess::ReadOnly, [](HostCall& c) { c.setResult(1); });
    app->addProperty("TMyImage", "Width", "Integer", PropertyAccess::ReadOnly, [](HostCall& c) { c.setResult(3000); });
    app->addProperty("TMyImage", "Height", "Integer", PropertyAccess::ReadOnly, [](HostCall& c) { c.setResult(2000); });
    // Any failed declaration ends the run before anything is timed.
    if (!config->errors().empty() || !app->errors().empty()) {
        std::fprintf(stderr, "declarations failed\n");
        std::exit(1);
    }
    return {config, app};
}

// The action reads the Images directory and PictureCounter, adds one, formats a file name, saves
// and stores the counter, and shows a message every 100th picture. It then sets LastCamera from a
// Pos test on DeviceName.
const char* kAction = R"(var
  Path, Name: string;
  Counter: Integer;
begin
  Path := Application.Config.Directorys.GetDirectoryByName('Images');
  Counter := StrToIntDef(Application.Config.Vars.GetValueByName('PictureCounter'), 0);
  Inc(Counter);
  Name := Format('%s%.5d_%s.jpg', [Path, Counter, DeviceName]);
  if Image.Width > 0 then
  begin
    Image.SaveToFile(STFilename, Name);
    Application.Config.Vars.SetValueByName('PictureCounter', IntToStr(Counter));
  end;
  if Counter mod 100 = 0 then
    ShowMessage('Saved ' + IntToStr(Counter) + ' pictures');
  if Pos('Canon', DeviceName) > 0 then
    Application.Config.Vars.SetValueByName('LastCamera', 'Canon')
  else
    Application.Config.Vars.SetValueByName('LastCamera', DeviceName);
end.
)";

// The same action for Lua, calling the global functions set up in luaRegister. savetofile ignores
// its arguments.
const char* kLuaAction = R"(local path = getdir('Images')
local counter = tonumber(getvalue('PictureCounter')) or 0
counter = counter + 1
local name = string.format('%s%05d_%s.jpg', path, counter, devicename)
if imagewidth() > 0 then
  savetofile(1, name)
  setvalue('PictureCounter', tostring(counter))
end
if counter % 100 == 0 then
  showmessage('Saved ' .. tostring(counter) .. ' pictures')
end
if string.find(devicename, 'Canon', 1, true) then
  setvalue('LastCamera', 'Canon')
else
  setvalue('LastCamera', devicename)
end
)";

// A global, because the registered C functions receive only the lua_State. The fresh and reused
// runs share it, so its counter keeps rising across all Lua firings.
Objects luaObjects;

// luaL_checkstring raises a Lua error if argument 1 is not a string or number.
int luaGetValue(lua_State* L)
{
    lua_pushstring(L, luaObjects.vars.get(luaL_checkstring(L, 1)).c_str());
    return 1;
}
int luaGetDir(lua_State* L)
{
    lua_pushstring(L, luaObjects.dirs.get(luaL_checkstring(L, 1)).c_str());
    return 1;
}
int luaSetValue(lua_State* L)
{
    luaObjects.vars.set(luaL_checkstring(L, 1), luaL_checkstring(L, 2));
    return 0;
}
// Fixed like TMyImage.Width, so the save branch always runs.
int luaWidth(lua_State* L)
{
    lua_pushinteger(L, 3000);
    return 1;
}
int luaSave(lua_State*)
{
    ++luaObjects.saved;
    return 0;
}
int luaShow(lua_State*)
{
    ++luaObjects.shown;
    return 0;
}

// Gives each new state the functions and the devicename global the Lua action expects, matching
// the DeviceName value set for the engine.
void luaRegister(lua_State* L)
{
    lua_register(L, "getvalue", luaGetValue);
    lua_register(L, "getdir", luaGetDir);
    lua_register(L, "setvalue", luaSetValue);
    lua_register(L, "imagewidth", luaWidth);
    lua_register(L, "savetofile", luaSave);
    lua_register(L, "showmessage", luaShow);
    lua_pushstring(L, "Canon EOS 80D");
    lua_setglobal(L, "devicename");
}

// The chunk is loaded and compiled on every call, so each Lua firing includes compilation, as each
// engine firing does.
void luaFire(lua_State* L)
{
    // On either failure, the error message is on top of the stack.
    if (luaL_loadstring(L, kLuaAction) != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) {
        std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
        std::exit(1);
    }
}

void firings(bool oursOnly)
{
    // Built once and shared by every firing, so declaring the object model is not part of the
    // firing time.
    auto [config, app] = objectModel();
    Objects objects;
    // This replaces the Images value already in Counter's initial list with the same text.
    objects.dirs.set("Images", "/srv/www/");
    // Empty objects bound as Camera, File and Image. Only their addresses are used.
    struct Stub {
    } camera, file, image;
    // One whole firing: a new engine, both import sets, compile with the program's objects and
    // variables declared, then execute with the values bound.
    auto fire = [&] {
        Engine engine;
        engine.setUserData(&objects);
        engine.addImportSet(config);
        engine.addImportSet(app);
        engine.setScript(kAction);
        engine.setCompileHook([&](CompileContext& ctx) {
            ctx.declareObject("Application", "TMyApplication");
            ctx.declareObject("Camera", "TMyCamera");
            ctx.declareObject("File", "TMyFile");
            ctx.declareObject("Image", "TMyImage");
            ctx.declareVariable("DeviceName", "string");
            ctx.declareRoutine("procedure ShowMessage(Message: string);", [&](HostCall&) { ++objects.shown; });
        });
        if (!engine.compile()) {
            for (const Diagnostic& d : engine.messages())
                std::fprintf(stderr, "%s\n", d.line().c_str());
            std::exit(1);
        }
        // The execute hook supplies the values for the names declared at compile time. It must
        // bind every declared object before the script runs.
        engine.setExecuteHook([&](ExecuteContext& ctx) {
            ctx.setString("DeviceName", "Canon EOS 80D");
            ctx.bindObject("Application", &objects);
            ctx.bindObject("Camera", &camera);
            ctx.bindObject("File", &file);
            ctx.bindObject("Image", &image);
        });
        if (!engine.execute()) {
            std::fprintf(stderr, "firing failed: %s\n", engine.errorText().c_str());
            std::exit(1);
        }
    };
    // The per-firing figure is the best round's seconds / n × 1e6. For example, 0.04 s for 2000
    // firings gives 20 µs.
    const int n = 2000;
    fire();  // the declarations of the standard library are built on first use
    double ours = bestOf(5,
                         [&] {
                             for (int i = 0; i < n; ++i)
                                 fire();
                         })
        / n * 1e6;
    // The firing-only run stops here, so no Lua work shows up in a profile.
    if (oursOnly) {
        std::printf("one firing of a 20-line action: %.2f us\n", ours);
        return;
    }

    // Each Lua firing gets a new state, including opening its libraries and registering its
    // functions.
    double fresh = bestOf(5,
                          [&] {
                              for (int i = 0; i < n; ++i) {
                                  lua_State* L = luaL_newstate();
                                  luaL_openlibs(L);
                                  luaRegister(L);
                                  luaFire(L);
                                  lua_close(L);
                              }
                          })
        / n * 1e6;
    // One state serves every firing, so only loading and running the chunk is timed.
    lua_State* reused = luaL_newstate();
    luaL_openlibs(reused);
    luaRegister(reused);
    double again = bestOf(5,
                          [&] {
                              for (int i = 0; i < n; ++i)
                                  luaFire(reused);
                          })
        / n * 1e6;
    lua_close(reused);
    line("one firing of a 20-line action", ours, "us", "lua fresh", fresh, "<= 50 us, below lua fresh");
    // Prints the reused Lua figure below the reference column of the line above.
    std::printf("%-34s %57s %9.2f us\n", "", "lua reused", again);
    // A count still at 0 means the save branch never ran in one of the two actions.
    if (objects.saved == 0 || luaObjects.saved == 0)
        std::fprintf(stderr, "the actions did not run\n");
}

}  // namespace

int main(int argc, char** argv)
{
    const char* fpcConcat = nullptr;
    // The loop stops one short of the end, so the flag always has a following argument to take.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--fpc-concat") == 0)
            fpcConcat = argv[i + 1];
    }
    // --firing-only measures nothing but the firings of the engine, for profilers.
    if (argc == 2 && std::strcmp(argv[1], "--firing-only") == 0) {
        // Returns before any other measurement is made.
        firings(true);
        return 0;
    }

    // Recursive Fibonacci.
    auto fib = compiled(R"(
function Fib(n: Integer): Integer;
begin
  if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2);
end;
begin
  if Fib(27) <> 196418 then ShowMessage('wrong result');
end.)");
    // The Lua result is read but not checked. The Pascal script checks its own result with
    // ShowMessage.
    long long luaFib = 0;
    double luaFibTime
        = runLua("local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end return fib(27)",
                 5, luaFib);
    double fibTime = runPascal(*fib, 5);
    line("fib(27), recursive", fibTime * 1e3, "ms", "lua 5.4", luaFibTime * 1e3, "ratio <= 1");

    // A counting loop.
    auto loop = compiled(R"(
var
  i: Integer;
  s: Int64;
begin
  s := 0;
  for i := 1 to 10000000 do
    s := s + Int64(i) * i mod 7;
  if s <> 20000001 then ShowMessage('wrong sum ' + IntToStr(s));
end.)");
    long long luaSum = 0;
    // Only 3 rounds for this long loop. Its sum is checked against the same value the Pascal
    // script checks.
    double luaLoopTime = runLua("local s = 0 for i = 1, 10000000 do s = s + (i * i) % 7 end return s", 3, luaSum);
    double loopTime = runPascal(*loop, 3);
    line("sum of i*i mod 7, i to 10,000,000", loopTime * 1e3, "ms", "lua 5.4", luaLoopTime * 1e3, "ratio <= 1");
    if (luaSum != 20000001)
        std::fprintf(stderr, "lua sum %lld\n", luaSum);

    // Without --fpc-concat, each line prints no reference.
    stringBuilding(fpcConcat);

    // Runs last, after the other measurements, with the Lua comparison included.
    firings(false);
    return 0;
}
