/*
 * Drives an application's window with text commands, typed at a terminal or read from a script.
 * Starting up creates the window, lets the launch function fill it, and only then builds the
 * driver that the commands act on. The loop reads a line, splits it into words and passes the work
 * to the driver; a ScreenDriverError becomes a printed message and a failed command. A script
 * stops at its first failure, while an interactive session goes on. Between typed lines the
 * application keeps running, and setting quit_ ends the session.
 */
#include "platform/ui/TerminalScreen.h"

#include <poll.h>
#include <unistd.h>

#include "platform/foundation/MainLoop.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIPickerView.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIWindow.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>

namespace platform {

namespace {

// Splits off the first word or "quoted text" of the line.
std::pair<std::string, std::string> nextToken(const std::string& line) {
    // The rest keeps its quotes, so it can be split again: type "User name" Ann gives type and
    // "User name" Ann, and a second call gives User name and Ann. A missing closing quote takes
    // everything up to the end of the line. Quotes cannot be escaped.
    std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) return {"", ""};
    if (line[start] == '"') {
        std::size_t end = line.find('"', start + 1);
        if (end == std::string::npos) return {line.substr(start + 1), ""};
        std::size_t rest = line.find_first_not_of(' ', end + 1);
        return {line.substr(start + 1, end - start - 1), rest == std::string::npos ? "" : line.substr(rest)};
    }
    std::size_t end = line.find(' ', start);
    if (end == std::string::npos) return {line.substr(start), ""};
    std::size_t rest = line.find_first_not_of(' ', end);
    return {line.substr(start, end - start), rest == std::string::npos ? "" : line.substr(rest)};
}

// Commands after which an interactive session does not print the screen again.
bool showsItself(const std::string& line) {
    auto command = nextToken(line).first;
    return command == "show" || command == "help" || command == "expect";
}

// Has to look at the raw text, because nextToken removes the quotes. This is what separates tap 3,
// the third item, from tap "3", an item showing that text.
bool isQuoted(const std::string& line) {
    std::size_t start = line.find_first_not_of(' ');
    return start != std::string::npos && line[start] == '"';
}

// The whole text must be the number: 12a, an empty text, a leading plus sign and a value too large
// for the type all give nullopt, and so does 2.5 when an int is asked for.
template <typename Number>
std::optional<Number> number(const std::string& text) {
    Number value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The argument of a command that needs a number, or a plain error saying so.
double requireNumber(const std::string& text, const std::string& usage) {
    auto value = number<double>(text);
    if (!value) throw ScreenDriverError("\"" + text + "\" is not a number; usage: " + usage);
    return *value;
}

void requireArgument(const std::string& text, const std::string& usage) {
    if (text.empty()) throw ScreenDriverError("missing argument; usage: " + usage);
}

// A date picker's date as typed: "YYYY-MM-DD", "YYYY-MM-DD HH:MM", or
// "HH:MM" on the day the picker shows; local time.
std::optional<UIDatePicker::Date> pickerDate(const std::string& text, UIDatePicker::Date current) {
    // Starting from the picker's date leaves year, month and day in place when only a time is
    // typed.
    std::time_t now = std::chrono::system_clock::to_time_t(current);
    std::tm local{};
    localtime_r(&now, &local);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, used = 0;
    // %n stores how many characters were read but is not counted as a match, hence 5 and 3 for the
    // wanted counts. Comparing it with the text's length rejects anything left over after the
    // date. It is captured by reference so that the value is read after sscanf has run.
    auto whole = [&](int matched, int wanted) { return matched == wanted && used == static_cast<int>(text.size()); };
    // The longest form is tried first. A date without a time leaves hour and minute at 0, which
    // means midnight.
    if (whole(std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d%n", &year, &month, &day, &hour, &minute, &used), 5) ||
        (hour = minute = 0, whole(std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &used), 3))) {
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
    } else if (!whole(std::sscanf(text.c_str(), "%2d:%2d%n", &hour, &minute, &used), 2)) {
        return std::nullopt;
    }
    if (month < 0 || month > 12 || day < 0 || day > 31 || hour > 23 || minute > 59) return std::nullopt;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = 0;
    // Makes mktime work out whether daylight saving applies on the new date instead of keeping the
    // flag of the old one.
    local.tm_isdst = -1;
    // mktime moves an impossible day into the next month: 30 February 2023 comes back as 2 March,
    // and 2 differs from the 30 remembered here.
    const int wantedDay = local.tm_mday;
    const std::time_t seconds = std::mktime(&local);
    if (seconds == -1 || local.tm_mday != wantedDay) return std::nullopt;  // no 30 February
    return std::chrono::system_clock::from_time_t(seconds);
}

// The picture file a user hands to the photo picker; pictures are small, so a
// file beyond the bound is refused before it is read.
std::shared_ptr<UIImage> pictureFile(const std::string& path) {
    constexpr std::uintmax_t maxBytes = 32 * 1024 * 1024;
    // With an error code a missing file does not throw a filesystem exception, which execute would
    // not catch; it becomes a ScreenDriverError and fails just this command.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) throw ScreenDriverError("cannot read the picture " + path);
    if (size > maxBytes) throw ScreenDriverError("the picture " + path + " is larger than 32 MB");
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto image = UIImage::imageWithData(std::move(bytes));
    if (!image) throw ScreenDriverError(path + " is not a PNG or JPEG picture");
    return image;
}

// Tests the view itself before its superviews, so the nearest match wins; null when nothing up to
// the root has the type.
template <typename T>
std::shared_ptr<T> enclosing(std::shared_ptr<UIView> view) {
    for (; view; view = view->superview()) {
        if (auto typed = std::dynamic_pointer_cast<T>(view)) return typed;
    }
    return nullptr;
}

// Execute compares names in its own chain and does not read this text, so a command added there
// must be described here by hand. Commands registered with addCommand bring their own help line.
const char* const commandList =
    "Commands (N is an item number on the screen, \"text\" what an item shows):\n"
    "  tap N | tap \"text\" [K]             tap an item (a button, a field, a row, ...); K picks the Kth\n"
    "                                     of several that show the text (1: the first, in item order)\n"
    "  longpress N [SECONDS]              hold a finger on an item (1 second unless given)\n"
    "  press N | release                  put a finger down on an item; lift it (wait between)\n"
    "  type N TEXT | type \"field\" TEXT    type into a field\n"
    "  clear N | clear \"field\"            empty a field\n"
    "  return                             the return key of the field being edited\n"
    "  pick N | pick \"title\"              a button of the alert or action sheet on top\n"
    "  wheel N ROW [COMPONENT]            turn a wheel picker to a row (a number from 1, or \"title\")\n"
    "  date N YYYY-MM-DD [HH:MM] | date N HH:MM   set a date picker\n"
    "  pickimage PATH                     hand a PNG or JPEG file to the photo picker on top\n"
    "  pickfile PATH                      hand a picture, GIF or movie file to the photo picker on top\n"
    "  scroll N POINTS                    drag what scrolls around item N (positive: further down,\n"
    "                                     or further right for what scrolls only sideways)\n"
    "  back                               a finger on the navigation bar's back button (or left item)\n"
    "  statusbar                          a finger on the status bar (the one list that scrolls to the top goes there)\n"
    "  wait SECONDS                       let time pass\n"
    "  await \"text\" SECONDS               let time pass until the text shows; fail after SECONDS\n"
    "  expect \"text\"                      fail when the text is not on screen\n"
    "  show | show frames                 print the screen (with frames)\n"
    "  help                               this list\n"
    "  quit\n";

}  // namespace

int TerminalScreen::main(const std::vector<std::string>& args, const std::shared_ptr<UIViewController>& root) {
    TerminalScreen screen(std::cin, std::cout);
    return screen.run(args, root);
}

int TerminalScreen::main(const std::vector<std::string>& args, const Launch& launch) {
    TerminalScreen screen(std::cin, std::cout);
    return screen.run(args, launch);
}

int TerminalScreen::run(const std::vector<std::string>& args, const std::shared_ptr<UIViewController>& root) {
    // Capturing root by reference is enough, because the launch function is called before this
    // call returns.
    return run(args, [&root](const std::shared_ptr<UIWindow>& window) { window->setRootViewController(root); });
}

int TerminalScreen::run(const std::vector<std::string>& args, const Launch& launch) {
    std::string script;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The bound check keeps the step to the next argument inside the list; the extra increment
        // stops the path from being taken for an option. Arguments that match nothing here are
        // ignored.
        if (args[i] == "--script" && i + 1 < args.size())
            script = args[++i];
        else if (args[i] == "--virtual-clock")
            MainLoop::shared().setVirtualClock(true);
        else if (args[i] == "--frames")
            withFrames_ = true;
    }
    auto window = std::make_shared<UIWindow>();
    window->makeKeyAndVisible();
    // The driver is created after the launch function has filled the window, and settles once so
    // that the first screen shown or the first command meets a finished start.
    launch(window);
    driver_ = ScreenDriver(window);
    driver_.settle();
    if (script.empty()) {
        output_ << "Type help for the commands.\n";
        show();
        return loop(input_, true);
    }
    std::ifstream file(script);
    if (!file) {
        output_ << "cannot read the script " << script << '\n';
        // Differs from the 1 that loop returns for a failed command, so a caller can tell an
        // unreadable script from a failing one.
        return 2;
    }
    return loop(file, false);
}

// While a person at the terminal has not typed a full line, the application
// goes on: replies and timers are handled, and a screen that changes is
// shown again.
void TerminalScreen::runUntilInput(std::istream& commands) {
    // The poll below watches the process's standard input, so it makes sense only when the
    // commands come from there.
    if (&commands != &std::cin) return;
    std::string shown = driver_.screenText(true, withFrames_);
    for (;;) {
        // Characters that cin has already buffered no longer make the descriptor readable, so poll
        // would miss them.
        if (std::cin.rdbuf()->in_avail() > 0 || quit_) return;
        // Built anew each round, so revents is 0 if a signal interrupts poll, and the checks below
        // then find nothing. The companion's slot is passed only when it has a descriptor.
        pollfd inputs[2] = {{STDIN_FILENO, POLLIN, 0}, {companion_.wakeDescriptor, POLLIN, 0}};
        const nfds_t count = companion_.wakeDescriptor >= 0 ? 2 : 1;
        // The 50 millisecond limit lets timers and replies be handled about 20 times a second with
        // no input. An interrupted wait counts as an ordinary round; other errors end the waiting.
        if (::poll(inputs, count, 50) < 0 && errno != EINTR) return;
        if (inputs[0].revents != 0) return;  // input, end of input or an error
        if (count == 2 && (inputs[1].revents & POLLIN) != 0) {
            // Takes the wake signal off the descriptor; if it stayed there, the next poll would
            // return at once instead of waiting.
            std::uint64_t wakes = 0;
            [[maybe_unused]] auto drained = ::read(companion_.wakeDescriptor, &wakes, sizeof wakes);
        }
        driver_.settle();
        if (quit_) return;
        std::string now = driver_.screenText(true, withFrames_);
        // Printing only on a difference keeps an idle screen quiet. The prompt is written again
        // because the new screen has pushed the old one up.
        if (now != shown) {
            output_ << '\n';
            show();
            output_ << "> " << std::flush;
            shown = now;
        }
    }
}

// Returns 0 at the end of the input or after quit, and 1 as soon as a script's command fails.
int TerminalScreen::loop(std::istream& commands, bool interactive) {
    std::string line;
    while (!quit_) {
        if (interactive) {
            output_ << "> " << std::flush;
            runUntilInput(commands);
            // The wait also ends when quit_ is set; without this check getline would block for one
            // more line.
            if (quit_) break;
        }
        if (!std::getline(commands, line)) break;
        // Only a # in the first column starts a comment; after a space it would be run as a
        // command.
        if (line.empty() || line[0] == '#') continue;
        // A script's lines are echoed so that its output reads like a typed session.
        if (!interactive) output_ << "> " << line << '\n' << std::flush;
        bool ok = execute(line);
        // Whoever reads a script's run through a pipe sees each command as it ends.
        output_ << std::flush;
        // Told after failed commands too, since execute settles the application before it tries
        // the command and the screen may have changed by then.
        tellCompanion();
        if (!ok && !interactive) return 1;
        // After a failure the message stays the last thing printed instead of being pushed away by
        // a new screen.
        if (ok && interactive && !quit_ && !showsItself(line)) show();
    }
    return 0;
}

void TerminalScreen::addCommand(std::string name, std::string help, Command command) {
    commands_.push_back({std::move(name), std::move(help), std::move(command)});
}

// The first command added under a name wins; a later one with the same name is never reached. The
// pointer refers to the entry inside commands_, so it must not be kept while commands are being
// added.
const TerminalScreen::NamedCommand* TerminalScreen::findCommand(const std::string& name) const {
    for (const auto& added : commands_) {
        if (added.name == name) return &added;
    }
    return nullptr;
}

void TerminalScreen::tellCompanion() {
    if (companion_.screenMayHaveChanged) companion_.screenMayHaveChanged();
}

void TerminalScreen::show() { output_ << "----\n" << driver_.screenText(true, withFrames_) << "----\n"; }

std::shared_ptr<UIView> TerminalScreen::target(const std::string& reference, bool toTouch) const {
    // Only the first word is looked at, so callers can pass all their arguments: for 3 hello this
    // finds item 3. Text that is quoted or not a whole number is searched for instead, among
    // tappable items when the finger is to touch it.
    if (!isQuoted(reference)) {
        if (auto n = number<int>(nextToken(reference).first)) return driver_.itemNumbered(*n);
    }
    const std::string text = nextToken(reference).first;
    return toTouch ? driver_.findTappable(text) : driver_.find(text);
}

// Returns false for an unknown command and for a ScreenDriverError, after printing why; other
// exceptions pass through to the caller.
bool TerminalScreen::execute(const std::string& line) {
    auto [command, rest] = nextToken(line);
    try {
        // Replies and timers that came due while the user was typing are
        // handled first, so each command sees the screen as it is now.
        driver_.settle();
        if (command == "tap") {
            const char* usage = "tap N | tap \"text\" [K]";
            requireArgument(rest, usage);
            auto n = isQuoted(rest) ? std::nullopt : number<int>(nextToken(rest).first);
            const auto [text, which] = nextToken(rest);
            if (n) {
                driver_.tap(driver_.itemNumbered(*n));
            } else if (!which.empty()) {
                driver_.tap(text, static_cast<int>(requireNumber(which, usage)));
            } else {
                // Counted before the tap, which may change the screen. The note does not stop the
                // command: the tap still happens.
                const std::size_t matches = driver_.findAllTappable(text).size();
                if (matches > 1) {
                    output_ << "note: " << matches << " items show \"" << text << "\"; this taps the first (tap \""
                            << text << "\" 2 taps the second)\n";
                }
                driver_.tap(text);
            }
        } else if (command == "type") {
            requireArgument(nextToken(rest).second, "type N TEXT | type \"field\" TEXT");
            auto field = target(rest);
            // The text is all that follows the field, spaces included. Quotes in it are typed as
            // they stand: type 3 "hi" enters the quotes too.
            driver_.typeText(field, nextToken(rest).second);
        } else if (command == "clear") {
            requireArgument(rest, "clear N | clear \"field\"");
            driver_.clearText(target(rest));
        } else if (command == "return") {
            driver_.pressReturn();
        } else if (command == "pick") {
            requireArgument(rest, "pick N | pick \"title\"");
            // A number refers to the numbered screen and may point at a label, so the kind is
            // checked before tapping. Anything else is taken as the title of an alert button.
            if (!isQuoted(rest) && number<int>(rest)) {
                auto view = target(rest);
                if (view->screenKind() != "button") {
                    throw ScreenDriverError("item " + nextToken(rest).first + " is a " + view->screenKind() +
                                            ", not a button; pick takes the number of a button");
                }
                driver_.tap(view);
            } else {
                driver_.chooseAlertButton(nextToken(rest).first);
            }
        } else if (command == "scroll") {
            const char* usage = "scroll N POINTS";
            requireArgument(nextToken(rest).second, usage);
            double points = requireNumber(nextToken(rest).second, usage);
            std::shared_ptr<UIScrollView> scrollView;
            // Starts at the item itself and goes outwards, so the innermost scroll view moves when
            // several are nested.
            for (auto view = target(rest); view && !scrollView; view = view->superview()) {
                scrollView = std::dynamic_pointer_cast<UIScrollView>(view);
            }
            if (!scrollView) throw ScreenDriverError("the item is not inside anything that scrolls");
            // Sideways only if the content is too wide and not too tall. In a 300 by 200 view,
            // content of 600 by 200 scrolls sideways, while 600 by 500 scrolls down.
            const bool sideways = scrollView->contentSize().width > scrollView->bounds().width() &&
                                  scrollView->contentSize().height <= scrollView->bounds().height();
            if (sideways)
                driver_.scroll(scrollView, points, 0);
            else
                driver_.scroll(scrollView, 0, points);
        } else if (command == "back") {
            driver_.back();
        } else if (command == "statusbar") {
            driver_.tapStatusBar();
        } else if (command == "wait") {
            requireArgument(rest, "wait SECONDS");
            driver_.wait(requireNumber(rest, "wait SECONDS"));
        } else if (command == "await") {
            const char* usage = "await \"text\" SECONDS";
            requireArgument(nextToken(rest).second, usage);
            driver_.waitUntilShowing(nextToken(rest).first, requireNumber(nextToken(rest).second, usage));
        } else if (command == "longpress") {
            const char* usage = "longpress N [SECONDS]";
            requireArgument(rest, usage);
            const std::string seconds = nextToken(rest).second;
            driver_.longPress(target(rest, true), seconds.empty() ? 1 : requireNumber(seconds, usage));
        } else if (command == "press") {
            requireArgument(rest, "press N | press \"text\"");
            driver_.press(target(rest, true));
        } else if (command == "release") {
            driver_.release();
        } else if (command == "wheel") {
            const char* usage = "wheel N ROW [COMPONENT]";
            // For wheel 4 "March" 2 the inner call drops the 4, leaving March as the row and 2 as
            // the component. Rows and components are typed from 1 but passed on from 0, so this is
            // wheel 1; without a component it is wheel 0.
            auto [row, component] = nextToken(nextToken(rest).second);
            requireArgument(row, usage);
            auto picker = enclosing<UIPickerView>(target(rest));
            if (!picker) throw ScreenDriverError("the item is not a wheel picker");
            const int wheel = component.empty() ? 0 : static_cast<int>(requireNumber(component, usage)) - 1;
            int index = -1;
            // Asks the remaining line and not row, whose quotes are already gone. A quoted row is
            // always a title, even if it looks like a number.
            if (isQuoted(nextToken(rest).second)) {
                std::string titles;
                // Collects the titles while searching. The error uses them only when no row
                // matched, and by then the loop has passed every row, so the list is complete.
                for (int i = 0; i < picker->numberOfRowsInComponent(wheel) && index < 0; ++i) {
                    if (picker->titleForRow(i, wheel) == row) index = i;
                    titles += (i ? ", " : "") + picker->titleForRow(i, wheel);
                }
                if (index < 0) throw ScreenDriverError("the wheel has no row \"" + row + "\"; its rows: " + titles);
            } else {
                index = static_cast<int>(requireNumber(row, usage)) - 1;
                const int rows = picker->numberOfRowsInComponent(wheel);
                // With 12 rows, typing 12 gives index 11, the last one valid; 0 gives -1 and 13
                // gives 12, and both are refused.
                if (index < 0 || index >= rows) {
                    throw ScreenDriverError("the wheel has rows 1 to " + std::to_string(rows) + ", not " + row);
                }
            }
            driver_.pickRow(picker, index, wheel);
        } else if (command == "date") {
            const char* usage = "date N YYYY-MM-DD [HH:MM] | date N HH:MM";
            const std::string text = nextToken(rest).second;
            requireArgument(text, usage);
            // The item itself must be the date picker; unlike wheel, this does not search the
            // views around it.
            auto picker = std::dynamic_pointer_cast<UIDatePicker>(target(rest));
            if (!picker) throw ScreenDriverError("the item is not a date picker");
            auto date = pickerDate(text, picker->date());
            if (!date) throw ScreenDriverError("\"" + text + "\" is not a date; usage: " + usage);
            driver_.pickDate(picker, *date);
        } else if (command == "pickimage") {
            requireArgument(rest, "pickimage PATH");
            // Without quotes the whole rest of the line is the path, so a name with spaces works
            // either way. The file is read and decoded here, whereas pickfile hands the path on to
            // the driver.
            driver_.pickImage(pictureFile(isQuoted(rest) ? nextToken(rest).first : rest));
        } else if (command == "pickfile") {
            requireArgument(rest, "pickfile PATH");
            driver_.pickFile(isQuoted(rest) ? nextToken(rest).first : rest);
        } else if (command == "expect") {
            requireArgument(rest, "expect \"text\"");
            std::string text = nextToken(rest).first;
            if (!driver_.isShowing(text)) {
                // The message carries the whole screen, so a script's output shows what was there
                // instead.
                throw ScreenDriverError("expected \"" + text + "\" on screen\nOn screen:\n" + driver_.screenText(true));
            }
        } else if (command == "show") {
            // Frames are switched on for this one print; the old value is put back, so a session
            // started with --frames keeps them.
            bool frames = withFrames_;
            if (rest == "frames") withFrames_ = true;
            show();
            withFrames_ = frames;
        } else if (command == "help") {
            output_ << commandList;
            for (const auto& added : commands_) output_ << "  " << added.help << '\n';
        } else if (command == "quit") {
            quit_ = true;
        } else if (const NamedCommand* added = findCommand(command)) {
            added->run(driver_, rest);
        } else {
            output_ << "unknown command: " << command << " (help lists the commands)\n";
            return false;
        }
    } catch (const ScreenDriverError& error) {
        // What a finger cannot do; what the application throws ends it, as on the phone.
        output_ << "failed: " << line << '\n' << error.what() << '\n';
        return false;
    }
    return true;
}

}  // namespace platform
