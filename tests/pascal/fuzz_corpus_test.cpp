// Every input the fuzzers once failed on (fuzz/pascal/regressions) compiles to messages or code and
// runs to an end or a clean error, here under the sanitizers of the test build and the fuzzers' limits.
// The fuzzers' seeds are the golden cases, which the golden test runs.

#include "pascal/engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace shutterhand::pascal;

namespace {

TEST(FuzzCorpus, EveryRegressionEndsCleanly)
{
    int files = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(PASCAL_FUZZ_DIR) / "regressions")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        Engine engine;
        engine.setScript(buffer.str());
        engine.setCompileHook([](CompileContext& ctx) {
            ctx.declareVariable("DeviceName", "string");
            ctx.declareRoutine("procedure ShowMessage(Message: string);", [](HostCall&) {});
        });
        bool compiled = engine.compile();
        EXPECT_TRUE(compiled || !engine.messages().empty()) << entry.path();
        if (compiled) {
            engine.setTimeLimit(std::chrono::milliseconds(100));
            engine.setMaxCallDepth(200);
            engine.setMemoryLimit(std::size_t(32) << 20);
            bool ran = engine.execute();
            EXPECT_TRUE(ran || !engine.errorText().empty()) << entry.path();
        }
        ++files;
    }
    EXPECT_GT(files, 0);
}

}  // namespace
