#include "DeviceLog.h"

#include "Files.h"
#include "Json.h"
#include "SharedSlot.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t kRecentLines = 500;

// Fields whose values are secrets whatever they hold: the password and
// session token of a sign-in form, and their names in JSON.
constexpr std::array<std::string_view, 4> kSecretFields { "p", "t", "password", "token" };

// Where a form field's value ends: at the next field, at a space or quote
// that closes the text around it, or at the end.
bool endsFormValue(char c) { return c == '&' || c == '"' || c == '\'' || std::isspace(static_cast<unsigned char>(c)); }

// Where a form field's name can begin: at the start, after another field or
// the query mark, or after a space or quote that opens the text.
bool startsFormName(std::string const& text, std::size_t at)
{
    if (at == 0)
        return true;
    char const before = text[at - 1];
    return before == '&' || before == '?' || before == '"' || before == '\'' || std::isspace(static_cast<unsigned char>(before));
}

char previousNonSpace(std::string const& text, std::size_t at)
{
    while (at > 0) {
        char const c = text[--at];
        if (!std::isspace(static_cast<unsigned char>(c)))
            return c;
    }
    return '\0';
}

char nextNonSpace(std::string const& text, std::size_t at)
{
    for (; at < text.size(); ++at) {
        if (!std::isspace(static_cast<unsigned char>(text[at])))
            return text[at];
    }
    return '\0';
}

// The end of the JSON text whose opening quote is at `open`: the index of its
// closing quote, or npos when it is cut off.
std::size_t jsonTextEnd(std::string const& text, std::size_t open)
{
    for (std::size_t at = open + 1; at < text.size(); ++at) {
        if (text[at] == '\\')
            ++at;
        else if (text[at] == '"')
            return at;
    }
    return std::string::npos;
}

// Masks the values of the secret fields: `name=value` in a form and
// `"name": "value"` (or a bare number) in JSON.
void maskSecretFields(std::string& text)
{
    for (auto const name : kSecretFields) {
        std::string const formName = std::string(name) + "=";
        for (std::size_t at = text.find(formName); at != std::string::npos; at = text.find(formName, at + 1)) {
            if (!startsFormName(text, at))
                continue;
            std::size_t const start = at + formName.size();
            std::size_t end = start;
            while (end < text.size() && !endsFormValue(text[end]))
                ++end;
            if (end > start)
                text.replace(start, end - start, DeviceLog::kMask);
        }
        std::string const jsonName = "\"" + std::string(name) + "\"";
        for (std::size_t at = text.find(jsonName); at != std::string::npos; at = text.find(jsonName, at + 1)) {
            std::size_t colon = at + jsonName.size();
            while (colon < text.size() && std::isspace(static_cast<unsigned char>(text[colon])))
                ++colon;
            if (colon >= text.size() || text[colon] != ':')
                continue;
            std::size_t start = colon + 1;
            while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
                ++start;
            if (start >= text.size())
                continue;
            if (text[start] == '"') {
                std::size_t const close = jsonTextEnd(text, start);
                std::size_t const end = close == std::string::npos ? text.size() : close;
                text.replace(start + 1, end - start - 1, DeviceLog::kMask);
                continue;
            }
            std::size_t end = start;
            while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '.' || text[end] == '-'))
                ++end;
            if (end > start)
                text.replace(start, end - start, DeviceLog::kMask);
        }
    }
}

// Whether the occurrence of a password at [start, end) is a whole value: a
// form field's value, or a JSON text that is not a member's name.
bool standsAsValue(std::string const& text, std::size_t start, std::size_t end)
{
    bool const formValue = start > 0 && text[start - 1] == '=' && (end == text.size() || endsFormValue(text[end]));
    if (formValue)
        return true;
    bool const quoted = start > 0 && text[start - 1] == '"' && end < text.size() && text[end] == '"';
    if (!quoted)
        return false;
    char const before = previousNonSpace(text, start - 1);
    return (before == ':' || before == '[' || before == ',') && nextNonSpace(text, end + 1) != ':';
}

void maskPasswords(std::string& text, std::vector<std::string> const& passwords)
{
    for (auto const& password : passwords) {
        for (std::size_t at = text.find(password); at != std::string::npos; at = text.find(password, at + 1)) {
            if (standsAsValue(text, at, at + password.size()))
                text.replace(at, password.size(), DeviceLog::kMask);
        }
    }
}

void addLongestFirst(std::vector<std::string>& forms, std::string form)
{
    if (form.empty() || std::find(forms.begin(), forms.end(), form) != forms.end())
        return;
    forms.push_back(std::move(form));
    // Longest first, so a secret that contains another is masked whole.
    std::sort(forms.begin(), forms.end(), [](auto const& a, auto const& b) { return a.size() > b.size(); });
}

std::string percentEncoded(std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            encoded.push_back(static_cast<char>(c));
        } else {
            encoded.push_back('%');
            encoded.push_back(digits[c >> 4]);
            encoded.push_back(digits[c & 0x0f]);
        }
    }
    return encoded;
}

// The text up to its first line break and at most `length` bytes, never
// cut inside a character, with how long the whole was when it was cut.
std::string briefly(std::string text, std::size_t length)
{
    std::size_t const whole = text.size();
    std::size_t end = std::min({ whole, length, text.find_first_of("\r\n") });
    while (end > 0 && end < whole && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    if (end == whole)
        return text;
    text.resize(end);
    return text + "… (" + std::to_string(whole) + " bytes)";
}

}

DeviceLog& DeviceLog::shared()
{
    return *SharedSlot<DeviceLog>::instance();
}

void DeviceLog::resetForTesting()
{
    SharedSlot<DeviceLog>::enterReset();
    SharedSlot<DeviceLog>::held() = std::make_shared<DeviceLog>();
}

DeviceLog::~DeviceLog()
{
    std::lock_guard lock(m_mutex);
    closeFileLocked();
}

void DeviceLog::setFile(std::filesystem::path path)
{
    std::lock_guard lock(m_mutex);
    closeFileLocked();
    m_file = std::move(path);
    m_fileChosen = true;
}

void DeviceLog::setFileLimit(std::uintmax_t bytes)
{
    std::lock_guard lock(m_mutex);
    m_fileLimit = bytes;
}

void DeviceLog::setEchoToStandardError(bool echo)
{
    std::lock_guard lock(m_mutex);
    m_echo = echo;
}

void DeviceLog::setVerbose(bool verbose)
{
    std::lock_guard lock(m_mutex);
    m_verbose = verbose;
}

bool DeviceLog::isVerbose() const
{
    std::lock_guard lock(m_mutex);
    return m_verbose;
}

void DeviceLog::registerSecret(std::string_view secret)
{
    if (secret.empty())
        return;
    std::lock_guard lock(m_mutex);
    // A secret also travels percent-encoded inside addresses and form bodies.
    for (std::string form : { std::string(secret), percentEncoded(secret) })
        addLongestFirst(m_secrets, std::move(form));
}

void DeviceLog::registerPassword(std::string_view password)
{
    if (password.empty())
        return;
    std::string const quoted = writeJson(Json(std::string(password)));
    std::lock_guard lock(m_mutex);
    for (std::string form : { std::string(password), percentEncoded(password), quoted.substr(1, quoted.size() - 2) })
        addLongestFirst(m_passwords, std::move(form));
}

std::string DeviceLog::masked(std::string_view line) const
{
    std::lock_guard lock(m_mutex);
    return maskedLocked(line);
}

std::string DeviceLog::maskedLocked(std::string_view line) const
{
    std::string text(line);
    for (auto const& secret : m_secrets) {
        for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + kMask.size()))
            text.replace(at, secret.size(), kMask);
    }
    maskSecretFields(text);
    maskPasswords(text, m_passwords);
    return text;
}

void DeviceLog::log(std::string_view line)
{
    std::lock_guard lock(m_mutex);
    writeLocked(maskedLocked(line));
}

void DeviceLog::log(std::string_view line, std::string_view detail)
{
    std::lock_guard lock(m_mutex);
    std::string text = maskedLocked(std::string(line) + std::string(detail));
    if (!m_verbose)
        text = briefly(std::move(text), line.size() + kBriefDetail);
    writeLocked(std::move(text));
}

void DeviceLog::writeLocked(std::string text)
{
    if (m_echo)
        std::fprintf(stderr, "%s\n", text.c_str());

    if (!m_fileChosen) {
        m_file = handsetPath(kDefaultFile);
        m_fileChosen = true;
    }
    writeToFileLocked(text);

    m_recent.push_back(std::move(text));
    if (m_recent.size() > kRecentLines)
        m_recent.pop_front();
}

void DeviceLog::writeToFileLocked(std::string const& text)
{
    if (m_file.empty() || !openFileLocked())
        return;
    if (m_fileSize > 0 && m_fileSize + text.size() + 1 > m_fileLimit) {
        closeFileLocked();
        std::filesystem::path older = m_file;
        older += ".1";
        std::rename(m_file.c_str(), older.c_str());
        if (!openFileLocked())
            return;
    }
    if (std::fprintf(m_stream, "%s\n", text.c_str()) > 0)
        m_fileSize += text.size() + 1;
    std::fflush(m_stream);
}

// The log tells what the user did and which themes they saw, so it is the
// owner's alone, whatever mode an older file had.
bool DeviceLog::openFileLocked()
{
    if (m_stream)
        return true;
    if (!files::isFolder(m_file.parent_path()))
        files::createFolder(m_file.parent_path(), 0755);
    int const descriptor = ::open(m_file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0)
        return false;
    struct stat info { };
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return false;
    }
    ::fchmod(descriptor, 0600);
    m_stream = ::fdopen(descriptor, "a");
    if (!m_stream) {
        ::close(descriptor);
        return false;
    }
    m_fileSize = static_cast<std::uintmax_t>(info.st_size);
    return true;
}

void DeviceLog::closeFileLocked()
{
    if (m_stream)
        std::fclose(m_stream);
    m_stream = nullptr;
    m_fileSize = 0;
}

std::vector<std::string> DeviceLog::recentLines() const
{
    std::lock_guard lock(m_mutex);
    return { m_recent.begin(), m_recent.end() };
}

void logLine(std::string_view line)
{
    DeviceLog::shared().log(line);
}

void logLine(std::string_view line, std::string_view detail)
{
    DeviceLog::shared().log(line, detail);
}

}
