#pragma once
// The application on a terminal: shows the current screen as numbered lines
// and reads commands, typed or from a script file: tap, longpress, press and
// release, type, clear, return, pick, wheel, date, pickimage, scroll, back,
// wait, await, expect, show, help and quit (the command `help` lists them
// with their arguments), and the commands other parts add (snap).
//
// Options: --script FILE (run the file's commands; the exit status is 1 on
// the first failed command), --virtual-clock (waits move a virtual clock),
// --frames (screens show frames). Lines starting with # are comments.

#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UIViewController.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace platform {

class TerminalScreen {
public:
    TerminalScreen(std::istream& input, std::ostream& output) : input_(input), output_(output) {}

    // Shows the root controller in a new key window and runs the commands
    // from standard input or the script; returns the process exit status.
    static int main(const std::vector<std::string>& args, const std::shared_ptr<UIViewController>& root);
    int run(const std::vector<std::string>& args, const std::shared_ptr<UIViewController>& root);
    // The same, but the new key window is handed to launch, which gives it
    // its root controller (as an application delegate does at launch).
    using Launch = std::function<void(const std::shared_ptr<UIWindow>& window)>;
    static int main(const std::vector<std::string>& args, const Launch& launch);
    int run(const std::vector<std::string>& args, const Launch& launch);

    // Runs one command line; false (with a message printed) when it failed
    // as a finger would (ScreenDriverError). What the application throws
    // meanwhile goes on to the caller.
    bool execute(const std::string& line);
    bool quitRequested() const { return quit_; }
    // Ends the session after the command that runs (a window was closed).
    void requestQuit() { quit_ = true; }

    // A command of another part of the program (a picture of the screen):
    // its name, the line `help` shows for it, and what it does with the rest
    // of the command line; it fails by throwing ScreenDriverError.
    using Command = std::function<void(ScreenDriver& driver, const std::string& arguments)>;
    void addCommand(std::string name, std::string help, Command command);

    // Someone else who shows the screen (a desktop window): told after each
    // command and while a person at the terminal types, and woken by the
    // descriptor, which becomes readable when it has work for the main loop;
    // the terminal reads it empty.
    struct Companion {
        std::function<void()> screenMayHaveChanged;
        int wakeDescriptor = -1;
    };
    void setCompanion(Companion companion) { companion_ = std::move(companion); }

private:
    // The item a command names by number or "text"; a finger (toTouch) goes
    // to what takes taps among the items showing the text.
    std::shared_ptr<UIView> target(const std::string& reference, bool toTouch = false) const;
    void show();
    int loop(std::istream& commands, bool interactive);

    void runUntilInput(std::istream& commands);

    std::istream& input_;
    std::ostream& output_;
    void tellCompanion();

    ScreenDriver driver_;
    bool withFrames_ = false;
    bool quit_ = false;
    struct NamedCommand {
        std::string name;
        std::string help;
        Command run;
    };
    const NamedCommand* findCommand(const std::string& name) const;
    std::vector<NamedCommand> commands_;
    Companion companion_;
};

}  // namespace platform
