#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Run {
    int status;
    std::string output;
};

// Runs the form in the terminal screen with the script.
Run runScript(const std::string& name, const std::string& script) {
    auto path = std::filesystem::temp_directory_path() / ("form-" + name + ".txt");
    std::ofstream(path) << script;
    std::string command = std::string(FORM_TERMINAL) + " --virtual-clock --script " + path.string() + " 2>&1";
    Run run{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::filesystem::remove(path);
    return run;
}

TEST(TerminalScreenTest, AScriptFillsInTheFormAndChecksTheAnswer) {
    auto run = runScript("ok",
                         "# fill in the form\n"
                         "expect \"登记\"\n"
                         "tap \"提交\"\n"
                         "expect \"请输入姓名\"\n"
                         "pick \"确定\"\n"
                         "type \"姓名\" 王小明\n"
                         "type 3 13800138000\n"
                         "tap 4\n"
                         "wait 1\n"
                         "expect \"王小明 13800138000\"\n"
                         "show\n"
                         "pick \"确定\"\n"
                         "quit\n"
                         "expect \"never reached\"\n");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("1. label 提交成功"), std::string::npos) << run.output;
}

TEST(TerminalScreenTest, TheFirstFailedCommandEndsTheRunWithAnError) {
    auto run = runScript("fail",
                         "type \"手机号\" 123\n"
                         "tap \"提交\"\n"
                         "expect \"提交成功\"\n"
                         "pick \"确定\"\n");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("failed: expect \"提交成功\""), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("label 请输入姓名"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("> pick"), std::string::npos) << run.output;
}

TEST(TerminalScreenTest, BadCommandsFailWithAMessageThatSaysWhy) {
    struct Case {
        std::string script;
        std::string message;
    };
    const Case cases[] = {
        {"fly away\n", "unknown command: fly (help lists the commands)"},
        {"tap 99\n", "there is no item 99"},
        {"scroll 2 100\n", "the item is not inside anything that scrolls"},  // the form does not scroll
        {"scroll 2 far\n", "\"far\" is not a number; usage: scroll N POINTS"},
        {"wait soon\n", "\"soon\" is not a number; usage: wait SECONDS"},
        {"wait\n", "missing argument; usage: wait SECONDS"},
        {"tap\n", "missing argument; usage: tap N | tap \"text\""},
        {"type 2\n", "missing argument; usage: type N TEXT"},
        {"expect\n", "missing argument; usage: expect \"text\""},
        {"pick 1\n", "item 1 is a label, not a button; pick takes the number of a button"},
    };
    for (auto& c : cases) {
        auto run = runScript("bad", c.script);
        EXPECT_EQ(run.status, 1) << c.script;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

TEST(TerminalScreenTest, HelpListsTheCommands) {
    auto run = runScript("help", "help\n");
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* command : {"tap N", "type N TEXT", "clear N", "return", "pick N", "scroll N POINTS", "back",
                                "wait SECONDS", "expect \"text\"", "show", "help", "quit"}) {
        EXPECT_NE(run.output.find("  " + std::string(command)), std::string::npos) << command << "\n" << run.output;
    }
}

}  // namespace
