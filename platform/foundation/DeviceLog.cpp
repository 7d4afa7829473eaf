#include "DeviceLog.h"

#include "Files.h"
#include "SharedSlot.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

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

}

DeviceLog& DeviceLog::shared()
{
    return *SharedSlot<DeviceLog>::instance();
}

void DeviceLog::resetForTesting()
{
    SharedSlot<DeviceLog>::held() = std::make_shared<DeviceLog>();
}

void DeviceLog::setFile(std::filesystem::path path)
{
    std::lock_guard lock(m_mutex);
    m_file = std::move(path);
    m_fileChosen = true;
}

void DeviceLog::setEchoToStandardError(bool echo)
{
    std::lock_guard lock(m_mutex);
    m_echo = echo;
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
    std::string text = maskedLocked(line);
    if (m_echo)
        std::fprintf(stderr, "%s\n", text.c_str());

    if (!m_fileChosen) {
        m_file = handsetPath(kDefaultFile);
        m_fileChosen = true;
    }
    if (!m_file.empty()) {
        if (!files::isFolder(m_file.parent_path()))
            files::createFolder(m_file.parent_path(), 0755);
        if (std::FILE* file = std::fopen(m_file.c_str(), "a")) {
            std::fprintf(file, "%s\n", text.c_str());
            std::fclose(file);
        }
    }

    m_recent.push_back(std::move(text));
    if (m_recent.size() > kRecentLines)
        m_recent.pop_front();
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

}
