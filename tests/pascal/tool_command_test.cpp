// shutterhand-tool script check|run: exit codes, and where messages, output and errors go.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// exitCode stays -1 when the tool did not exit normally, for instance when a signal killed it.
struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

Result runTool(const std::string& mode, const std::string& script)
{
    // The folder is named after this process's id and removed after each run, so separate test
    // processes do not share files.
    fs::path dir = fs::temp_directory_path() / ("pascal-tool-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path source = dir / "action.pas";
    std::ofstream(source, std::ios::binary) << script;
    // Standard output and standard error go to separate files, so the rows below can check which
    // stream each text reaches.
    std::string command = std::string("'") + SHUTTERHAND_TOOL + "' script " + mode + " '" + source.string() + "' >'"
        + (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
    int status = std::system(command.c_str());
    Result r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readAll(dir / "out");
    r.err = readAll(dir / "err");
    fs::remove_all(dir);
    return r;
}

TEST(ScriptCommand, ChecksAndRuns)
{
    struct Row {
        const char* mode;
        const char* script;
        int exitCode;
        const char* out;
        const char* err;
    };
    // check prints compile messages on standard output and exits 1, while run prints them on
    // standard error; a raised exception or a runtime error exits 2 and keeps the output printed
    // before it; Copy past the end of 'abc' prints an empty line.
    const Row rows[] = {
        {"check", "begin ShowMessage('hi'); end.", 0, "", ""},
        {"check", "begin\n  Foo;\nend.", 1, "[Error] (2:3): Unknown identifier 'Foo'\n", ""},
        {"run", "begin ShowMessage('hi'); ShowMessage('two' + #10 + 'lines'); end.", 0, "hi\ntwo\nlines\n", ""},
        {"run", "begin ShowMessage(''); ShowMessage(Copy('abc', 5, 1)); ShowMessage('end'); end.", 0, "\n\nend\n", ""},
        {"run", "begin\n  Foo;\nend.", 1, "", "[Error] (2:3): Unknown identifier 'Foo'\n"},
        {"run", "begin ShowMessage('before'); raise Exception.Create('boom'); end.", 2, "before\n",
         "Exception: boom\n"},
        {"run", "var a: Integer;\nbegin\n  a := 0;\n  a := 1 div a;\nend.", 2, "",
         "Runtime error (4:10): Division by zero\n"},
    };
    for (const Row& row : rows) {
        Result r = runTool(row.mode, row.script);
        EXPECT_EQ(r.exitCode, row.exitCode) << row.script;
        EXPECT_EQ(r.out, row.out) << row.script;
        EXPECT_EQ(r.err, row.err) << row.script;
    }
}

// A missing script argument and an unreadable file both exit 2, the same code as a runtime
// failure.
TEST(ScriptCommand, UsageAndUnreadableFiles)
{
    std::string usage = std::string("'") + SHUTTERHAND_TOOL + "' script >/dev/null 2>&1";
    int status = std::system(usage.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::string missing = std::string("'") + SHUTTERHAND_TOOL + "' script run /nonexistent/action.pas >/dev/null 2>&1";
    status = std::system(missing.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
