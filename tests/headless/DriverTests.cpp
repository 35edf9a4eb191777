// The zorbel-driver program, run as a user runs it: a script file in, the trace on standard output.
// The demo scene gives the exact trace and picture checks; one run shows the app itself starting.

#include "ui/Image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#ifdef ZORBEL_DRIVER

namespace {

// Each of the four 8-bit channels may differ by at most 2, which tolerates small rounding
// differences in the rendered picture.
bool near(std::uint32_t a, std::uint32_t b)
{
    for (int shift : { 0, 8, 16, 24 })
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 2)
            return false;
    return true;
}

struct DriverRun {
    // Stays -1 when the driver does not exit normally.
    int status = -1;
    std::string out;
    std::string err;
};

class DriverTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps test processes running side by side out of each other's
        // folders.
        folder = std::filesystem::temp_directory_path() / ("zorbel-driver-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Runs the driver on `script` with "--target <target>"; an empty target gives no option (the app).
    DriverRun run(std::string const& script, std::string const& target = "demo")
    {
        // The script is written in the folder, and the command changes into it, so relative
        // snapshot paths land there too.
        std::ofstream(folder / "script.txt") << script;
        std::string options = target.empty() ? std::string() : " --target " + target;
        // Standard error goes to a file, because `popen` captures only standard output.
        std::string command = "cd '" + folder.string() + "' && '" ZORBEL_DRIVER "'" + options + " script.txt 2> stderr.txt";
        DriverRun result;
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[4096];
        std::size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            result.out.append(buffer, n);
        int status = pclose(pipe);
        // The exit code is meaningful only after a normal exit. A death by signal gives -1.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream err(folder / "stderr.txt");
        result.err.assign(std::istreambuf_iterator<char>(err), {});
        return result;
    }

    std::filesystem::path folder;
};

} // namespace

TEST_F(DriverTest, RunsTheDemoScriptPrintsTheTraceAndWritesThePicture)
{
    auto result = run("# drag the orange box up, then look\n"
                      "screen 768 1024 scale 1 tablet\n"
                      "seed 1\n"
                      "advance 0.5\n"
                      "drag 384 824 384 524 0.5\n"
                      "expect-trace DemoViewDroppedNotification object=DraggableView\n"
                      "lifecycle background\n"
                      "advance 1\n"
                      "lifecycle foreground\n"
                      "dump\n"
                      "snapshot screen.png\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err.find("line "), std::string::npos) << result.err; // no complaint about the script
    auto const& out = result.out;
    // `rfind` starting at position 0 matches only at the very start, so this checks that the
    // output begins with this line.
    EXPECT_EQ(out.rfind("0.000 debug Demo launched\n", 0), 0u) << out; // the first line
    EXPECT_NE(out.find("0.500 input down 0 384,824\n"), std::string::npos) << out;
    // The drag starts at 0.5 and lasts 0.5, so the release and the drop notification both come at
    // 1.000.
    EXPECT_NE(out.find("1.000 input up 0 384,524\n1.000 notification DemoViewDroppedNotification object=DraggableView\n"), std::string::npos) << out;
    EXPECT_NE(out.find("1.000 lifecycle background\n"), std::string::npos) << out;
    // Background at 1.000, then `advance 1`, so becoming active again is stamped 2.000.
    EXPECT_NE(out.find("2.000 notification ApplicationDidBecomeActiveNotification object=Application\n"), std::string::npos) << out;
    // The 120-point box is centred on the drop point 384,524, so its frame origin is 384 − 60 =
    // 324 and 524 − 60 = 464.
    EXPECT_NE(out.find("2.000 dump   DraggableView frame=(324,464,120,120) alpha=1 tag=7\n"), std::string::npos) << out;

    auto picture = ui::Image::fromFile(folder / "screen.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth(), 768);
    // Samples the drop point and the starting point to show that the box moved and the background
    // shows where it was.
    EXPECT_TRUE(near(picture->pixelAt(384, 524), 0xffff8c1a)) << std::hex << picture->pixelAt(384, 524); // the box, moved
    EXPECT_TRUE(near(picture->pixelAt(384, 850), 0xff8cccf2)) << std::hex << picture->pixelAt(384, 850); // where it was
}

TEST_F(DriverTest, AnExpectationThatFailsMakesTheRunFailAndSaysWhich)
{
    auto result = run("advance 0.1\nexpect-trace NoSuchThing\nexpect-trace Demo launched\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("line 2: expected a trace line containing \"NoSuchThing\""), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("line 3"), std::string::npos) << result.err;
}

TEST_F(DriverTest, RunsTheAppByDefaultFromTheIntroToTheMenu)
{
    auto result = run("screen 768 1024 scale 1 tablet\n"
                      "advance 0.5\n"
                      "tap 384 300\n"
                      "advance 0.6\n"
                      "expect-trace usage App Started\n"
                      "snapshot menu.png\n",
        "");
    EXPECT_EQ(result.status, 0) << result.err;
    auto started = result.out.find("0.000 analytics usage App Started properties=");
    ASSERT_NE(started, std::string::npos) << result.out;
    // The search is limited to the "App Started" line, so `"count":1,` is matched inside that
    // line's properties only.
    EXPECT_NE(result.out.substr(started, result.out.find('\n', started) - started).find("\"count\":1,"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("0.500 input down 0 384,300\n"), std::string::npos) << result.out;
    auto picture = ui::Image::fromFile(folder / "menu.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth(), 768);
    EXPECT_EQ(picture->pixelHeight(), 1024);
}

TEST_F(DriverTest, AnUnknownTargetIsABadArgument)
{
    // An unknown target is a usage error: exit code 2 and the usage line on standard error.
    auto result = run("advance 1\n", "nothing");
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("usage: zorbel-driver [--target app|demo] SCRIPT"), std::string::npos) << result.err;
}

TEST_F(DriverTest, ABadScriptRunsNothingAndNamesTheLine)
{
    auto result = run("advance 1\n\ntap 10\n");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("line 3: 'tap' takes 2 values"), std::string::npos) << result.err;
}

#endif
