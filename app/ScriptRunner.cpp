#include "ScriptRunner.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PhotoAlbumViewController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenUpdates.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string_view>
#include <vector>

using namespace platform;

namespace {

// What still loads, in words, for a failure's message: which of the waits
// did not end tells where to look.
std::string stillLoading()
{
    std::string what;
    auto const add = [&what](std::string const& part) { what += (what.empty() ? "" : ", ") + part; };
    if (Application::shared().isNetworkActivityIndicatorVisible())
        add("the network indicator is on");
    if (int const thumbnails = PhotoAlbumViewController::thumbnailsBeingMade(); thumbnails > 0)
        add(std::to_string(thumbnails) + " photo thumbnail(s) on their way");
    if (HttpClient::shared().hasUnansweredRequests())
        add("a request is unanswered");
    return what.empty() ? "nothing by now" : what;
}

std::vector<std::string> words(std::string const& text)
{
    std::istringstream stream(text);
    std::vector<std::string> result;
    std::string word;
    while (stream >> word)
        result.push_back(word);
    return result;
}

bool number(std::string const& text, double& value)
{
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && std::isfinite(value);
}

// Shot names become file names: letters, digits, '-', '_' and '.' only, and
// never a name made of dots.
bool isPlainName(std::string const& name)
{
    if (name.empty() || name.size() > 100 || name.find_first_not_of('.') == std::string::npos)
        return false;
    for (unsigned char c : name) {
        if (!std::isalnum(c) && c != '-' && c != '_' && c != '.')
            return false;
    }
    return true;
}

// A caption made into a shot name: lower case words joined by '-'.
std::string plainName(std::string const& caption)
{
    std::string name;
    for (unsigned char c : caption) {
        if (std::isalnum(c))
            name += char(std::tolower(c));
        else if (!name.empty() && name.back() != '-')
            name += '-';
        if (name.size() >= 40)
            break;
    }
    while (!name.empty() && name.back() == '-')
        name.pop_back();
    return name.empty() ? "screen" : name;
}

template <typename Kind>
std::shared_ptr<Kind> ancestorOfClass(std::shared_ptr<View> view)
{
    for (; view; view = view->superview()) {
        if (auto match = std::dynamic_pointer_cast<Kind>(view))
            return match;
    }
    return nullptr;
}

// Whether a finger put on the middle of `rect` lands on `view` or on a view
// inside it or around it, rather than on something lying over it. A text
// on a table row is reached by a finger that lands anywhere on that row (a
// row may lay a clear view of its own over its label).
bool reachable(Window& window, std::shared_ptr<View> const& view, Rect const& rect)
{
    auto hit = window.hitTest(window.convertPointFrom(Point { rect.midX(), rect.midY() }, nullptr));
    if (!hit)
        return false;
    if (!view)
        return false;
    if (hit->isDescendantOf(*view) || view->isDescendantOf(*hit))
        return true;
    auto const row = ancestorOfClass<TableViewCell>(view);
    return row && !ancestorOfClass<Control>(view) && hit->isDescendantOf(*row) && !ancestorOfClass<Control>(hit);
}

// A text that answers a touch: on a control, a table row or the tab bar.
bool isTouchable(std::shared_ptr<View> const& view)
{
    return ancestorOfClass<Control>(view) || ancestorOfClass<TableViewCell>(view) || ancestorOfClass<TabBar>(view);
}

bool isShown(std::shared_ptr<View> view)
{
    for (; view; view = view->superview()) {
        if (view->isHidden() || view->presentedAlpha() <= 0.01)
            return false;
    }
    return true;
}

// Up to the end of the first sentence or line: enough of an alert's
// message to name it.
std::string firstSentence(std::string const& text)
{
    auto end = std::min(text.find('\n'), text.find(". "));
    if (end != std::string::npos && text[end] == '.')
        ++end;
    return text.substr(0, end);
}

std::string trimmed(std::string const& text)
{
    auto start = text.find_first_not_of(" \t\r");
    if (start == std::string::npos)
        return {};
    auto end = text.find_last_not_of(" \t\r");
    return text.substr(start, end - start + 1);
}

}

ScriptRunner::ScriptRunner(TouchDriver& driver, std::filesystem::path shotsFolder, std::ostream& out)
    : m_driver(driver)
    , m_shots(std::move(shotsFolder))
    , m_out(out)
{
}

int ScriptRunner::fail(int lineNumber, std::string const& message, int status)
{
    m_out << "script line " << lineNumber << ": " << message << "\n";
    if (status == 1)
        m_out << "the screen shows:\n"
              << m_driver.describeScreen();
    return status;
}

int ScriptRunner::runFile(std::filesystem::path const& file)
{
    std::ifstream stream(file);
    if (!stream) {
        m_out << "cannot read the script " << file << "\n";
        return 2;
    }
    std::string line;
    int lineNumber = 0;
    while (std::getline(stream, line)) {
        ++lineNumber;
        if (int status = runLine(line, lineNumber))
            return status;
    }
    return 0;
}

// What follows a command's name, and how it is read.
enum class ScriptRunner::Shape {
    // Nothing: the rest of the line is not read.
    Nothing,
    // A count of numbers; with a bound, the last is SECONDS from 0 to it.
    Numbers,
    // A TEXT that must be there.
    Text,
    // The rest of the line as it is, empty or not.
    AnyText,
    // A plain NAME (a file name of ours).
    Name,
    // A plain NAME, then a caption if wanted.
    NameAndCaption,
    // SECONDS from 0 to the bound, then a TEXT: every command that waits
    // names its bound first, so that a text ending in a number reads as
    // written.
    SecondsThenText,
    // SECONDS from 0 to the bound, then a plain NAME.
    SecondsThenName,
};

struct ScriptRunner::Line {
    int number { 0 };
    // The TEXT, the URL or the caption; the rest of the line for AnyText.
    std::string text;
    std::string name;
    std::vector<double> numbers;
    // The seconds as written, for messages.
    std::string secondsWritten;
};

struct ScriptRunner::Command {
    std::string_view name;
    // What follows the name, as the usage in ScriptRunner.h spells it.
    std::string_view arguments;
    Shape shape;
    std::size_t numberCount;
    // The most SECONDS allowed; 0 where no number is seconds.
    double mostSeconds;
    // Said when the arguments do not fit.
    std::string_view refusal;
    int (*run)(ScriptRunner&, Line const&);
};

std::span<ScriptRunner::Command const> ScriptRunner::commands()
{
    using enum Shape;
    static constexpr Command table[] {
        { "tap", "X Y", Numbers, 2, 0, "tap takes X and Y",
            [](ScriptRunner& runner, Line const& line) {
                runner.waitForRest();
                runner.m_driver.tap(Point { line.numbers[0], line.numbers[1] });
                return 0;
            } },
        { "drag", "X1 Y1 X2 Y2 SECONDS", Numbers, 5, 60, "drag takes X1 Y1 X2 Y2 and SECONDS (at most 60)",
            [](ScriptRunner& runner, Line const& line) {
                auto const& numbers = line.numbers;
                runner.waitForRest();
                runner.m_driver.drag(Point { numbers[0], numbers[1] }, Point { numbers[2], numbers[3] }, numbers[4]);
                return 0;
            } },
        { "type", "TEXT", AnyText, 0, 0, "",
            [](ScriptRunner& runner, Line const& line) {
                if (!runner.patiently([&] { return runner.m_driver.firstResponder() != nullptr; }))
                    return runner.fail(line.number, "nothing takes the keys", 1);
                runner.m_driver.type(line.text);
                return 0;
            } },
        { "return", "", Nothing, 0, 0, "",
            [](ScriptRunner& runner, Line const& line) {
                if (!runner.patiently([&] { return runner.m_driver.firstResponder() != nullptr; }))
                    return runner.fail(line.number, "nothing takes the keys", 1);
                runner.m_driver.pressReturn();
                return 0;
            } },
        { "wait", "SECONDS", Numbers, 1, 600, "wait takes SECONDS (at most 600)",
            [](ScriptRunner&, Line const& line) {
                TouchDriver::wait(line.numbers[0]);
                return 0;
            } },
        { "press-alert", "TITLE", AnyText, 0, 0, "",
            [](ScriptRunner& runner, Line const& line) {
                if (runner.patiently([&] { return TouchDriver::pressAlertButton(line.text); }))
                    return 0;
                return runner.fail(line.number, "no open alert or sheet has the button \"" + line.text + "\"", 1);
            } },
        { "open-url", "URL", Text, 0, 0, "open-url takes a URL",
            [](ScriptRunner&, Line const& line) {
                Application::shared().openURL(line.text);
                return 0;
            } },
        { "background", "", Nothing, 0, 0, "",
            [](ScriptRunner&, Line const&) {
                if (Application::shared().state() == Application::State::Active)
                    Application::shared().resignActive();
                return 0;
            } },
        { "foreground", "", Nothing, 0, 0, "",
            [](ScriptRunner&, Line const&) {
                if (Application::shared().state() != Application::State::Active)
                    Application::shared().becomeActive();
                return 0;
            } },
        { "say-shot-time", "", Nothing, 0, 0, "",
            [](ScriptRunner& runner, Line const& line) {
                if (!runner.m_shotCompleteAt)
                    return runner.fail(line.number, "no shot was taken yet", 1);
                char moment[64];
                std::snprintf(moment, sizeof moment, "%.6f", std::chrono::duration<double>(runner.m_shotCompleteAt->time_since_epoch()).count());
                runner.m_out << "shot-time " << moment << std::endl;
                return 0;
            } },
        { "say", "TEXT", AnyText, 0, 0, "",
            [](ScriptRunner& runner, Line const& line) {
                // Flushed at once: whoever drives the app waits for this line
                // to know the script got here.
                runner.m_out << line.text << std::endl;
                return 0;
            } },
        { "shot", "NAME [CAPTION]", NameAndCaption, 0, 0,
            "shot takes a NAME of letters, digits, '-', '_' and '.', then a caption if wanted",
            [](ScriptRunner& runner, Line const& line) { return runner.shotCommand(line); } },
        { "window-shot", "NAME [CAPTION]", NameAndCaption, 0, 0,
            "window-shot takes a NAME of letters, digits, '-', '_' and '.', then a caption if wanted",
            [](ScriptRunner& runner, Line const& line) { return runner.shotCommand(line, kWindowScale); } },
        { "mark", "NAME", Name, 0, 0, "mark takes a NAME of letters, digits, '-', '_' and '.'",
            [](ScriptRunner& runner, Line const& line) { return runner.markCommand(line); } },
        { "tap-text", "TEXT", Text, 0, 0, "tap-text takes a TEXT",
            [](ScriptRunner& runner, Line const& line) {
                std::string problem;
                std::optional<TouchDriver::TextOnScreen> shown;
                runner.waitForRest();
                runner.patiently([&] { return (shown = runner.uniqueText(line.text, problem)).has_value(); });
                if (!shown)
                    return runner.fail(line.number, problem, 1);
                runner.m_driver.tap(Point { shown->rect.midX(), shown->rect.midY() });
                return 0;
            } },
        { "press-button", "TITLE", Text, 0, 0, "press-button takes a TEXT",
            [](ScriptRunner& runner, Line const& line) {
                runner.waitForRest();
                if (runner.patiently([&] { return runner.pressBarButton(line.text); }))
                    return 0;
                return runner.fail(line.number, "no bar button \"" + line.text + "\"", 1);
            } },
        { "swipe-row", "TEXT", Text, 0, 0, "swipe-row takes a TEXT",
            [](ScriptRunner& runner, Line const& line) {
                std::string problem;
                runner.waitForRest();
                runner.patiently([&] { return runner.m_driver.isTextVisible(line.text); });
                if (runner.swipeRow(line.text, problem))
                    return 0;
                return runner.fail(line.number, problem, 1);
            } },
        { "scroll-to-text", "TEXT", Text, 0, 0, "scroll-to-text takes a TEXT",
            [](ScriptRunner& runner, Line const& line) {
                runner.waitForRest();
                if (runner.scrollToText(line.text))
                    return 0;
                return runner.fail(line.number, "scrolled the list to both ends without meeting \"" + line.text + "\"", 1);
            } },
        { "expect-text", "TEXT", Text, 0, 0, "expect-text takes a TEXT",
            [](ScriptRunner& runner, Line const& line) { return runner.expectText(line, true); } },
        { "expect-no-text", "TEXT", Text, 0, 0, "expect-no-text takes a TEXT",
            [](ScriptRunner& runner, Line const& line) { return runner.expectText(line, false); } },
        { "expect-controls-placed", "", Nothing, 0, 0, "",
            [](ScriptRunner& runner, Line const& line) {
                // Judged once the screen is at rest: a screen sliding in or
                // out is briefly off the window.
                runner.settle(kPictureSeconds);
                auto const problems = runner.m_driver.misplacedControls();
                if (problems.empty())
                    return 0;
                std::string message = "controls out of a finger's reach:";
                for (auto const& problem : problems)
                    message += "\n  " + problem;
                return runner.fail(line.number, message, 1);
            } },
        { "wait-text", "SECONDS TEXT", SecondsThenText, 0, 600, "wait-text takes SECONDS (at most 600) and a TEXT",
            [](ScriptRunner& runner, Line const& line) {
                TouchDriver::wait(0);
                if (RunLoop::main().runUntil([&] { return runner.anyTextHolds(line.text); }, line.numbers[0]))
                    return 0;
                return runner.fail(line.number, "no text \"" + line.text + "\" after " + line.secondsWritten + " seconds", 1);
            } },
        { "wait-for-text", "SECONDS TEXT", SecondsThenText, 0, 600, "wait-for-text takes SECONDS (at most 600) and a TEXT",
            [](ScriptRunner& runner, Line const& line) { return runner.waitForText(line, true); } },
        { "wait-for-no-text", "SECONDS TEXT", SecondsThenText, 0, 600, "wait-for-no-text takes SECONDS (at most 600) and a TEXT",
            [](ScriptRunner& runner, Line const& line) { return runner.waitForText(line, false); } },
        { "wait-for-quiet", "SECONDS", Numbers, 1, 600, "wait-for-quiet takes SECONDS (at most 600)",
            [](ScriptRunner& runner, Line const& line) {
                if (runner.settle(line.numbers[0], true))
                    return 0;
                return runner.fail(line.number, "requests or pictures were still on their way after " + line.secondsWritten + " seconds", 1);
            } },
        { "wait-for-still", "SECONDS", Numbers, 1, 600, "wait-for-still takes SECONDS (at most 600)",
            [](ScriptRunner& runner, Line const& line) { return runner.waitForStill(line); } },
        { "wait-for-no-mark", "SECONDS NAME", SecondsThenName, 0, 600,
            "wait-for-no-mark takes SECONDS (at most 600) and a NAME of letters, digits, '-', '_' and '.'",
            [](ScriptRunner& runner, Line const& line) {
                auto const file = runner.m_shots / (line.name + ".mark");
                if (RunLoop::main().runUntil([&] { return !std::filesystem::exists(file); }, line.numbers[0]))
                    return 0;
                return runner.fail(line.number, "nobody took " + file.string() + " away in " + line.secondsWritten + " seconds", 1);
            } },
    };
    return table;
}

std::vector<std::string> ScriptRunner::commandUsages()
{
    std::vector<std::string> usages;
    for (auto const& command : commands())
        usages.push_back(command.arguments.empty() ? std::string(command.name) : std::string(command.name) + " " + std::string(command.arguments));
    return usages;
}

int ScriptRunner::runLine(std::string const& rawLine, int lineNumber)
{
    std::string line = trimmed(rawLine);
    if (line.empty() || line.front() == '#')
        return 0;
    auto space = line.find_first_of(" \t");
    std::string const name = line.substr(0, space);
    std::string const rest = space == std::string::npos ? std::string {} : trimmed(line.substr(space + 1));
    auto const command = std::ranges::find(commands(), std::string_view(name), &Command::name);
    if (command == commands().end())
        return fail(lineNumber, "unknown command \"" + name + "\"", 2);
    Line parsed;
    parsed.number = lineNumber;
    if (!readArguments(*command, rest, parsed))
        return fail(lineNumber, std::string(command->refusal), 2);
    // A command that cannot run at all stops here; a failed expectation
    // still lets the screen be drawn and shot.
    int const status = command->run(*this, parsed);
    if (status == 2)
        return status;
    if (m_afterEach)
        m_afterEach();
    if (m_shootEveryScreen)
        shootIfTheScreenChanged();
    return status;
}

bool ScriptRunner::readArguments(Command const& command, std::string const& rest, Line& line)
{
    auto const arguments = words(rest);
    auto const withinBound = [&](double seconds) { return seconds >= 0 && seconds <= command.mostSeconds; };
    switch (command.shape) {
    case Shape::Nothing:
        return true;
    case Shape::AnyText:
        line.text = rest;
        return true;
    case Shape::Text:
        line.text = rest;
        return !rest.empty();
    case Shape::Name:
        line.name = rest;
        return isPlainName(rest);
    case Shape::NameAndCaption:
        line.name = arguments.empty() ? std::string {} : arguments.front();
        line.text = trimmed(rest.substr(line.name.size()));
        return isPlainName(line.name);
    case Shape::Numbers:
        if (arguments.size() != command.numberCount)
            return false;
        for (auto const& argument : arguments) {
            double value = 0;
            if (!number(argument, value))
                return false;
            line.numbers.push_back(value);
        }
        line.secondsWritten = arguments.back();
        return command.mostSeconds == 0 || withinBound(line.numbers.back());
    case Shape::SecondsThenText:
    case Shape::SecondsThenName: {
        double seconds = 0;
        if (arguments.size() < 2)
            return false;
        line.secondsWritten = arguments.front();
        if (!number(line.secondsWritten, seconds) || !withinBound(seconds))
            return false;
        line.numbers.push_back(seconds);
        line.text = trimmed(rest.substr(line.secondsWritten.size()));
        if (command.shape == Shape::SecondsThenText)
            return true;
        line.name = line.text;
        return isPlainName(line.name);
    }
    }
    return false;
}

int ScriptRunner::shotCommand(Line const& line, std::optional<double> scale)
{
    bool const settled = settle(kPictureSeconds);
    if (!shoot(line.name, line.text.empty() ? line.name : line.text, false, scale))
        return fail(line.number, "could not write " + (m_shots / (line.name + ".png")).string(), 2);
    m_shotCompleteAt = m_settledAt + m_firstDrawingAtRest + m_lastShotWriting;
    if (!settled)
        return fail(line.number, "pictures on the screen were still loading after " + std::to_string(int(kPictureSeconds)) + " seconds (" + stillLoading() + ")", 1);
    return 0;
}

int ScriptRunner::markCommand(Line const& line)
{
    auto const file = m_shots / (line.name + ".mark");
    if (!std::ofstream(file))
        return fail(line.number, "could not write " + file.string(), 2);
    // Flushed at once: whoever drives the app is waiting for it.
    m_out << "mark " << line.name << std::endl;
    return 0;
}

int ScriptRunner::expectText(Line const& line, bool wanted)
{
    TouchDriver::wait(0);
    bool const held = wanted ? patiently([&] { return anyTextHolds(line.text); }) : !anyTextHolds(line.text);
    if (held)
        return 0;
    return fail(line.number, std::string(wanted ? "expected" : "did not expect") + " the text \"" + line.text + "\"", 1);
}

int ScriptRunner::waitForText(Line const& line, bool shown)
{
    TouchDriver::wait(0);
    if (RunLoop::main().runUntil([&] { return m_driver.isTextVisible(line.text) == shown; }, line.numbers[0]))
        return 0;
    return fail(line.number, std::string(shown ? "the text \"" : "still the text \"") + line.text + "\" after " + line.secondsWritten + " seconds", 1);
}

bool ScriptRunner::patiently(std::function<bool()> const& attempt) const
{
    if (attempt())
        return true;
    return m_patience > 0 && RunLoop::main().runUntil(attempt, m_patience);
}

namespace {

// Moving: a screen, alert, sheet or keyboard on its way in or out, or a list
// still gliding. A small view's animation (a transfer's bar filling) is part
// of what the screen shows, and no reason to wait; the small movements that
// are not (the tab bar's blink, a thumbnail flying to it) hold the screen's
// movement while they last.
bool isMoving(View& view, double largeArea)
{
    // Nothing under a hidden view shows, however it moves.
    if (view.isHidden())
        return false;
    Size const size = view.bounds().size;
    if (size.width * size.height >= largeArea && view.layer().isAnimating())
        return true;
    // A list sent to a row with an animation has not moved yet in the frame
    // the animation starts: its offset alone would call it still.
    if (auto const* list = dynamic_cast<ScrollView const*>(&view); list && list->isMovingByItself())
        return true;
    return std::any_of(view.subviews().begin(), view.subviews().end(), [largeArea](auto const& subview) { return isMoving(*subview, largeArea); });
}

// Whether anything that shows animates, however small (a transfer's bar
// sliding to its last progress).
bool anythingAnimates(View& view)
{
    if (view.isHidden())
        return false;
    if (view.layer().isAnimating())
        return true;
    return std::any_of(view.subviews().begin(), view.subviews().end(), [](auto const& subview) { return anythingAnimates(*subview); });
}

// What a shot shows below the status bar (whose clock moves on), as 16 hex
// digits: two shots of the same screen have the same.
std::string fingerprintOf(Image const& picture)
{
    auto const pixels = picture.argbPixels();
    auto const statusBar = std::min(pixels.size(), std::size_t(std::ceil(StatusBar::kHeight * picture.scale())) * std::size_t(picture.pixelWidth()));
    // FNV-1a over the pixels and the size.
    std::uint64_t hash = 14695981039346656037ull;
    auto const mix = [&hash](std::uint64_t value) {
        hash ^= value;
        hash *= 1099511628211ull;
    };
    mix(std::uint64_t(picture.pixelWidth()) << 32 | std::uint64_t(picture.pixelHeight()));
    for (auto pixel = pixels.begin() + std::ptrdiff_t(statusBar); pixel != pixels.end(); ++pixel)
        mix(*pixel);
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}

bool ScriptRunner::isAtRest() const
{
    auto window = m_driver.window();
    // A quarter of the screen.
    double const largeArea = window ? window->bounds().width() * window->bounds().height() / 4 : 0;
    return !ScreenUpdates::isMovementHeld() && !(window && isMoving(*window, largeArea));
}

int ScriptRunner::waitForStill(Line const& line)
{
    // Time goes on in steps, so that a manual clock moves too; the bound is
    // on the real clock.
    constexpr double kStep = 0.02;
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(line.numbers[0]);
    TouchDriver::wait(0);
    for (;;) {
        auto window = m_driver.window();
        if (isAtRest() && !(window && anythingAnimates(*window)))
            return 0;
        if (std::chrono::steady_clock::now() >= deadline)
            return fail(line.number, "something on the screen still moved after " + line.secondsWritten + " seconds", 1);
        TouchDriver::wait(kStep);
    }
}

std::chrono::steady_clock::time_point ScriptRunner::waitForRest(std::function<bool()> const& busy) const
{
    // A list scrolled to a row with an animation neither glides nor
    // animates a layer: it is told by its offset, which must hold still
    // for a few frames. Time goes on in steps, so that a manual clock moves
    // too; the bound is on the real clock.
    constexpr double kStep = 0.02;
    constexpr double kStillSeconds = 0.1;
    auto const offsets = [this] {
        std::vector<std::pair<ScrollView const*, Point>> found;
        for (auto const& list : m_driver.viewsOfClass<ScrollView>())
            found.emplace_back(list.get(), list->contentOffset());
        return found;
    };
    TouchDriver::wait(0);
    std::chrono::steady_clock::time_point lastMoved;
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kRestSeconds);
    auto last = offsets();
    double still = 0;
    while (!(still >= kStillSeconds && isAtRest()) && std::chrono::steady_clock::now() < deadline) {
        TouchDriver::wait(kStep);
        if (auto current = offsets(); current != last) {
            last = std::move(current);
            still = 0;
            lastMoved = std::chrono::steady_clock::now();
        } else {
            still += kStep;
            if (!isAtRest() || (busy && busy()))
                lastMoved = std::chrono::steady_clock::now();
        }
    }
    return lastMoved;
}

bool ScriptRunner::settle(double seconds, bool requestsToo)
{
    auto window = m_driver.window();
    // A screen that keeps moving (a transfer's bar filling) is shot as it is
    // after a moment; pictures (the network's and the photo chooser's
    // thumbnails, and the requests, when asked) get their full time.
    auto const loading = [requestsToo] {
        return Application::shared().isNetworkActivityIndicatorVisible() || PhotoAlbumViewController::thumbnailsBeingMade() > 0
            || (requestsToo && HttpClient::shared().hasUnansweredRequests());
    };
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // A screen that comes to rest may only then ask for its pictures (a
    // presented form lays its rows out as it lands), and an answer may lead
    // to the next request, so rest and quiet are waited for again until
    // both hold at once.
    for (;;) {
        // The screen is complete when its loads have ended and it stopped
        // moving, whichever came last; the pauses that make sure of it are
        // not part of that.
        auto const start = std::chrono::steady_clock::now();
        m_settledAt = std::max(start, waitForRest(loading));
        double const left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (loading()) {
            if (!RunLoop::main().runUntil([&] { return !loading(); }, std::max(left, 0.0)))
                return false;
            m_settledAt = std::chrono::steady_clock::now();
        }
        m_settledAt = std::max(m_settledAt, waitForRest());
        // Views lay out as they are drawn, and a list's rows ask for their
        // pictures only then: draw once, unseen, before the last look.
        if (window) {
            auto const drawingStarted = std::chrono::steady_clock::now();
            Renderer::render(*window, Screen::scale());
            m_firstDrawingAtRest = std::chrono::steady_clock::now() - drawingStarted;
        }
        TouchDriver::wait(0.1);
        if (!loading())
            return true;
    }
}

bool ScriptRunner::shoot(std::string const& name, std::string const& caption, bool automatic, std::optional<double> scale)
{
    auto window = m_driver.window();
    auto file = m_shots / (name + ".png");
    auto picture = window ? Renderer::render(*window, scale.value_or(Screen::scale())) : nullptr;
    auto const drawn = std::chrono::steady_clock::now();
    if (!picture || !picture->writePNG(file))
        return false;
    m_lastShotWriting = std::chrono::steady_clock::now() - drawn;
    // Flushed at once: whoever drives the app may be waiting for the shot.
    m_out << "shot " << file.string() << std::endl;
    // What the shot shows in words, beside it, for a reader who cannot see
    // it and for checks on what the screens may show.
    std::ofstream(m_shots / (name + ".txt")) << m_driver.describeScreen();
    list(file.filename().string(), caption, automatic, *picture);
    return true;
}

void ScriptRunner::list(std::string const& file, std::string const& caption, bool automatic, Image const& picture)
{
    auto const key = screenKey();
    // A shot the script named takes the place of the one taken as its
    // screen came.
    if (!automatic && m_lastListedIsAutomatic && key == m_lastListedKey && !m_listed.empty())
        m_listed.pop_back();
    m_lastListedKey.clear();
    auto const fingerprint = fingerprintOf(picture);
    if (std::none_of(m_listed.begin(), m_listed.end(), [&](Listed const& listed) { return listed.fingerprint == fingerprint; })) {
        m_listed.push_back({ file, caption, fingerprint });
        m_lastListedKey = key;
        m_lastListedIsAutomatic = automatic;
    }
    std::ofstream listing(m_shots / "shots.txt", std::ios::trunc);
    for (auto const& listed : m_listed)
        listing << listed.file << "\t" << listed.caption << "\t" << listed.fingerprint << "\n";
}

// What tells one screen from another to a person: the screens shown, the
// tab, and the open alerts and sheets.
std::string ScriptRunner::screenKey() const
{
    std::string key;
    for (auto const& screen : m_driver.presentedChain())
        key += "|" + screen->title();
    for (auto const& title : m_driver.navigationStack())
        key += ">" + title;
    if (auto tab = m_driver.selectedTab())
        key += "#" + std::to_string(*tab);
    for (auto const& alert : TouchDriver::alerts())
        key += "!" + alert->title() + "/" + alert->message();
    for (auto const& sheet : TouchDriver::sheets())
        key += "?" + sheet->title() + std::to_string(sheet->numberOfButtons());
    return key;
}

// A screen met on the way, named as a person would: the alert or sheet on
// top, else the screen's title.
std::string ScriptRunner::screenCaption() const
{
    if (auto alerts = TouchDriver::alerts(); !alerts.empty()) {
        auto const& alert = *alerts.back();
        std::string caption = "Alert: " + (alert.title().empty() ? firstSentence(alert.message()) : alert.title());
        if (!alert.title().empty() && !alert.message().empty())
            caption += ": " + firstSentence(alert.message());
        return caption;
    }
    if (auto sheets = TouchDriver::sheets(); !sheets.empty()) {
        auto const& sheet = *sheets.back();
        std::string buttons;
        for (int index = 0; index < int(sheet.numberOfButtons()); ++index) {
            if (index == sheet.cancelButtonIndex())
                continue;
            if (!buttons.empty())
                buttons += " or ";
            buttons += sheet.buttonTitleAtIndex(index);
        }
        return "Sheet: " + (sheet.title().empty() ? buttons : sheet.title());
    }
    if (auto screen = m_driver.visibleViewController()) {
        auto const& title = screen->title().empty() ? screen->navigationItem().title() : screen->title();
        if (!title.empty())
            return withTopText(title, *screen);
    }
    auto stack = m_driver.navigationStack();
    if (!stack.empty() && !stack.back().empty())
        return stack.back();
    auto const texts = m_driver.visibleTexts();
    return texts.empty() ? "A screen" : texts.front();
}

// A title alone says too little ("Details" for every theme's page): the
// screen's top line of text, other than the title, says what it shows. A
// button a finger can press names what it does ("Cancel"), and an empty
// field's placeholder what may be typed ("Search apps..."): neither is
// what the screen shows. A segment that stands pressed while its list shows
// is not enabled, and names that list.
std::string ScriptRunner::withTopText(std::string const& title, ViewController& screen) const
{
    auto const root = screen.view();
    auto const saysWhatItShows = [](std::shared_ptr<View> const& view) {
        if (auto const field = std::dynamic_pointer_cast<TextField>(view); field && field->text().empty())
            return false;
        auto const button = ancestorOfClass<Button>(view);
        return !button || !button->isEnabled();
    };
    std::optional<TouchDriver::TextOnScreen> top;
    for (auto const& shown : m_driver.textsOnScreen()) {
        if (!root || shown.text.empty() || shown.text == title || !shown.view->isDescendantOf(*root) || !saysWhatItShows(shown.view))
            continue;
        if (!top || shown.rect.y() < top->rect.y() || (shown.rect.y() == top->rect.y() && shown.rect.x() < top->rect.x()))
            top = shown;
    }
    if (!top)
        return title;
    // One line of it, cut between characters.
    constexpr std::size_t kLongest = 40;
    std::string line = top->text.substr(0, top->text.find('\n'));
    if (line.size() > kLongest) {
        std::size_t cut = kLongest;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        line = line.substr(0, cut) + "...";
    }
    return line.find_first_not_of(" \t") == std::string::npos ? title : title + ": " + line;
}

void ScriptRunner::shootIfTheScreenChanged()
{
    TouchDriver::wait(0);
    if (screenKey() == m_lastScreenKey)
        return;
    // A pushed or presented screen slides in; shoot it at rest, with its
    // pictures.
    TouchDriver::wait(0.3);
    if (!settle(kPictureSeconds))
        m_out << "pictures on the screen were still loading after " << int(kPictureSeconds) << " seconds (" << stillLoading() << "); shot as it was\n";
    m_lastScreenKey = screenKey();
    auto const caption = screenCaption();
    std::string number = std::to_string(++m_shotCount);
    number.insert(0, 3 - std::min<std::size_t>(number.size(), 3), '0');
    shoot("screen-" + number + "-" + plainName(caption), caption, true);
}

bool ScriptRunner::anyTextHolds(std::string const& text) const
{
    for (auto const& shown : m_driver.textsOnScreen()) {
        if (shown.text.find(text) != std::string::npos)
            return true;
    }
    return false;
}

std::optional<TouchDriver::TextOnScreen> ScriptRunner::uniqueText(std::string const& text, std::string& problem) const
{
    TouchDriver::wait(0);
    auto window = m_driver.window();
    if (!window) {
        problem = "no window";
        return std::nullopt;
    }
    std::vector<TouchDriver::TextOnScreen> candidates;
    std::vector<std::string> near;
    for (auto const& shown : m_driver.textsOnScreen()) {
        if (shown.text == text && reachable(*window, shown.view, shown.rect))
            candidates.push_back(shown);
        else if (shown.text.find(text) != std::string::npos)
            near.push_back(shown.text);
    }
    // A plain label that reads the same as a button (a screen's title over
    // its tab) is not what a finger is after.
    if (std::any_of(candidates.begin(), candidates.end(), [](auto const& shown) { return isTouchable(shown.view); }))
        std::erase_if(candidates, [](auto const& shown) { return !isTouchable(shown.view); });
    if (candidates.size() == 1)
        return candidates.front();
    if (candidates.empty()) {
        problem = "no view a finger can reach reads \"" + text + "\"";
        for (auto const& other : near)
            problem += "\n  a text holding it: \"" + other + "\"";
        return std::nullopt;
    }
    problem = std::to_string(candidates.size()) + " views read \"" + text + "\":";
    for (auto const& shown : candidates)
        problem += "\n  at " + std::to_string(int(shown.rect.midX())) + " " + std::to_string(int(shown.rect.midY()));
    return std::nullopt;
}

bool ScriptRunner::pressBarButton(std::string const& title)
{
    if (title == "<left>" || title == "<right>") {
        auto screen = m_driver.visibleViewController();
        if (!screen)
            return false;
        auto const& item = title == "<left>" ? screen->navigationItem().leftBarButtonItem() : screen->navigationItem().rightBarButtonItem();
        auto view = item ? item->view() : nullptr;
        return view && isShown(view) && m_driver.tap(*view);
    }
    auto window = m_driver.window();
    auto texts = m_driver.textsOnScreen();
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
        bool const onABar = ancestorOfClass<NavigationBar>(it->view) || ancestorOfClass<Toolbar>(it->view);
        if (it->text == title && onABar && reachable(*window, it->view, it->rect))
            return m_driver.tap(Point { it->rect.midX(), it->rect.midY() });
    }
    return false;
}

bool ScriptRunner::swipeRow(std::string const& text, std::string& problem)
{
    auto shown = uniqueText(text, problem);
    if (!shown)
        return false;
    auto row = ancestorOfClass<TableViewCell>(shown->view);
    if (!row) {
        problem = "\"" + text + "\" is not on a table row";
        return false;
    }
    Rect const area = row->convertRect(row->bounds(), nullptr);
    m_driver.drag(Point { area.x() + area.width() * 0.15, area.midY() }, Point { area.x() + area.width() * 0.75, area.midY() }, 0.2);
    TouchDriver::wait(0.5);
    return true;
}

// Drags the largest list a finger can reach, a screenful at a time, down to
// its end and then back up to its top, until the text shows, and then a
// little more if the text is cut at the list's edge.
bool ScriptRunner::scrollToText(std::string const& text)
{
    constexpr int kMostDrags = 40;
    TouchDriver::wait(0);
    auto window = m_driver.window();
    std::shared_ptr<ScrollView> list;
    Rect listArea;
    for (auto const& scrollView : m_driver.viewsOfClass<ScrollView>()) {
        if (!window || !isShown(scrollView) || !scrollView->isScrollEnabled())
            continue;
        Rect const area = scrollView->convertRect(scrollView->bounds(), nullptr).intersection(window->bounds());
        if (area.isEmpty() || !reachable(*window, scrollView, area))
            continue;
        if (!list || area.width() * area.height() > listArea.width() * listArea.height()) {
            list = scrollView;
            listArea = area;
        }
    }
    if (anyTextHolds(text)) {
        if (list)
            revealWholly(*list, listArea, text);
        return true;
    }
    if (!list)
        return false;
    Point const low { listArea.midX(), listArea.y() + listArea.height() * 0.75 };
    Point const high { listArea.midX(), listArea.y() + listArea.height() * 0.25 };
    bool downwards = true;
    for (int drag = 0; drag < kMostDrags; ++drag) {
        Point const before = list->contentOffset();
        m_driver.drag(downwards ? low : high, downwards ? high : low, 0.3);
        settleList(*list);
        if (anyTextHolds(text)) {
            revealWholly(*list, listArea, text);
            return true;
        }
        if (list->contentOffset() == before) {
            if (!downwards)
                return false;
            downwards = false;
        }
    }
    return false;
}

void ScriptRunner::settleList(ScrollView const& list) const
{
    // A glide or a bounce back that is still running moves the rows under the
    // next tap; a loaded machine can take seconds to finish one.
    for (int step = 0; step < 300 && list.isMovingByItself(); ++step)
        TouchDriver::wait(0.1);
    TouchDriver::wait(0.2);
}

// A slow drag, so that the list stops where the finger does, by as much as
// the text's row (or the text, off a row) is cut at the list's top or bottom
// edge.
void ScriptRunner::revealWholly(ScrollView& list, Rect const& listArea, std::string const& text)
{
    constexpr double kMargin = 4;
    for (auto const& shown : m_driver.textsOnScreen()) {
        if (shown.text.find(text) == std::string::npos || !shown.view->isDescendantOf(list))
            continue;
        Rect area = shown.rect;
        if (auto row = ancestorOfClass<TableViewCell>(shown.view); row && row->isDescendantOf(list))
            area = row->convertRect(row->bounds(), nullptr);
        double move = 0;
        if (area.y() < listArea.y())
            move = listArea.y() - area.y() + kMargin;
        else if (area.maxY() > listArea.maxY())
            move = listArea.maxY() - area.maxY() - kMargin;
        if (move == 0 || std::abs(move) > listArea.height() / 2)
            return;
        double const reach = move + (move > 0 ? ScrollView::kDragThreshold : -ScrollView::kDragThreshold);
        Point const from { listArea.midX(), listArea.midY() - reach / 2 };
        m_driver.drag(from, Point { from.x, from.y + reach }, 1.0);
        settleList(list);
        return;
    }
}
