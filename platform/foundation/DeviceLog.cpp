#include "DeviceLog.h"

#include "Files.h"
#include "SharedSlot.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t kRecentLines = 500;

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
    for (std::string form : { std::string(secret), percentEncoded(secret) }) {
        if (std::find(m_secrets.begin(), m_secrets.end(), form) == m_secrets.end())
            m_secrets.push_back(std::move(form));
    }
    // Longest first, so a secret that contains another is masked whole.
    std::sort(m_secrets.begin(), m_secrets.end(), [](auto const& a, auto const& b) { return a.size() > b.size(); });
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
