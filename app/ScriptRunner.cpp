#include "ScriptRunner.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <ostream>
#include <sstream>
#include <vector>

using namespace platform;

namespace {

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

int ScriptRunner::runLine(std::string const& rawLine, int lineNumber)
{
    std::string line = trimmed(rawLine);
    if (line.empty() || line.front() == '#')
        return 0;
    auto space = line.find_first_of(" \t");
    std::string command = line.substr(0, space);
    std::string rest = space == std::string::npos ? std::string {} : trimmed(line.substr(space + 1));
    auto arguments = words(rest);
    std::vector<double> numbers;
    auto numeric = [&](std::size_t count) {
        if (arguments.size() != count)
            return false;
        numbers.clear();
        for (auto const& argument : arguments) {
            double value = 0;
            if (!number(argument, value))
                return false;
            numbers.push_back(value);
        }
        return true;
    };

    int status = 0;
    if (command == "tap") {
        if (!numeric(2))
            return fail(lineNumber, "tap takes X and Y", 2);
        m_driver.tap(Point { numbers[0], numbers[1] });
    } else if (command == "drag") {
        if (!numeric(5) || numbers[4] < 0 || numbers[4] > 60)
            return fail(lineNumber, "drag takes X1 Y1 X2 Y2 and SECONDS (at most 60)", 2);
        m_driver.drag(Point { numbers[0], numbers[1] }, Point { numbers[2], numbers[3] }, numbers[4]);
    } else if (command == "type") {
        m_driver.type(rest);
    } else if (command == "return") {
        m_driver.pressReturn();
    } else if (command == "wait") {
        if (!numeric(1) || numbers[0] < 0 || numbers[0] > 600)
            return fail(lineNumber, "wait takes SECONDS (at most 600)", 2);
        TouchDriver::wait(numbers[0]);
    } else if (command == "shot") {
        if (!isPlainName(rest))
            return fail(lineNumber, "shot takes a NAME of letters, digits, '-', '_' and '.'", 2);
        auto window = m_driver.window();
        auto file = m_shots / (rest + ".png");
        if (!window || !Renderer::writePNG(*window, file, Screen::scale()))
            return fail(lineNumber, "could not write " + file.string(), 2);
        // Flushed at once: whoever drives the app may be waiting for the shot.
        m_out << "shot " << file.string() << std::endl;
    } else if (command == "expect-text") {
        TouchDriver::wait(0);
        if (!m_driver.isTextVisible(rest))
            status = fail(lineNumber, "expected the text \"" + rest + "\"; the screen shows:\n" + m_driver.describeScreen(), 1);
    } else if (command == "expect-no-text") {
        TouchDriver::wait(0);
        if (m_driver.isTextVisible(rest))
            status = fail(lineNumber, "did not expect the text \"" + rest + "\"; the screen shows:\n" + m_driver.describeScreen(), 1);
    } else if (command == "wait-for-text" || command == "wait-for-no-text") {
        bool const shown = command == "wait-for-text";
        double seconds = 0;
        std::string text = arguments.empty() ? std::string {} : trimmed(rest.substr(arguments.front().size()));
        if (arguments.size() < 2 || !number(arguments.front(), seconds) || seconds < 0 || seconds > 600)
            return fail(lineNumber, command + " takes SECONDS (at most 600) and a TEXT", 2);
        TouchDriver::wait(0);
        if (!RunLoop::main().runUntil([&] { return m_driver.isTextVisible(text) == shown; }, seconds))
            status = fail(lineNumber, std::string(shown ? "the text \"" : "still the text \"") + text + "\" after " + arguments.front()
                    + " seconds; the screen shows:\n" + m_driver.describeScreen(),
                1);
    } else if (command == "press-alert") {
        if (!TouchDriver::pressAlertButton(rest))
            status = fail(lineNumber, "no open alert or sheet has the button \"" + rest + "\"; the screen shows:\n" + m_driver.describeScreen(), 1);
    } else if (command == "open-url") {
        if (rest.empty())
            return fail(lineNumber, "open-url takes a URL", 2);
        Application::shared().openURL(rest);
    } else {
        return fail(lineNumber, "unknown command \"" + command + "\"", 2);
    }
    if (m_afterEach)
        m_afterEach();
    return status;
}
