#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The app's log: standard error and a file under the handset root. Every
// value registered as a secret (session token, client key, signing secret,
// salts, push prefix) is masked wherever it appears in a line, so no line can
// carry one out. A password is a person's choice and may be a common word,
// so it is masked where it stands whole as a value: a form field's value or a
// JSON text, as typed, percent-encoded or JSON-escaped; never inside other
// words or as a JSON member's name. The values of the secret fields
// themselves (`p`, `t`, `password`, `token`) are masked whatever they hold.
//
// The file is readable by its owner only, stays open while the log writes,
// and is bounded: past its limit it becomes "<name>.1" (replacing an older
// one) and a new file begins.
//
// Long details (a service's whole answer, a pushed packet's data) are cut to
// the start of their first line, so a line of the log stays a line on a
// terminal; a verbose log writes them whole.
class DeviceLog {
public:
    DeviceLog() = default;
    ~DeviceLog();
    DeviceLog(DeviceLog const&) = delete;
    DeviceLog& operator=(DeviceLog const&) = delete;

    static DeviceLog& shared();
    static void resetForTesting();
    static constexpr std::uintmax_t kDefaultFileLimit = 1024 * 1024;

    static constexpr std::string_view kMask = "********";
    static constexpr char const* kDefaultFile = "/private/var/mobile/Library/Logs/Quorvalent/Quorvalent.log";

    // A real path; empty turns the file off. Until set, the handset file is used.
    void setFile(std::filesystem::path path);
    void setFileLimit(std::uintmax_t bytes);
    void setEchoToStandardError(bool echo);
    void setVerbose(bool verbose);
    bool isVerbose() const;
    // The characters of a detail kept when the log is not verbose.
    static constexpr std::size_t kBriefDetail = 100;

    // Safe from any thread.
    void registerSecret(std::string_view secret);
    void registerPassword(std::string_view password);
    void log(std::string_view line);
    // `line` followed by `detail`, the detail cut unless the log is verbose.
    // The secrets go first: a cut never leaves part of one to show.
    void log(std::string_view line, std::string_view detail);

    std::string masked(std::string_view line) const;
    // The latest lines as written, for tests and the diagnostics screen.
    std::vector<std::string> recentLines() const;

private:
    std::string maskedLocked(std::string_view line) const;
    void writeLocked(std::string text);
    void writeToFileLocked(std::string const& text);
    bool openFileLocked();
    void closeFileLocked();

    mutable std::mutex m_mutex;
    std::vector<std::string> m_secrets;
    // Each password in every form it travels in, longest first.
    std::vector<std::string> m_passwords;
    std::deque<std::string> m_recent;
    std::filesystem::path m_file;
    bool m_fileChosen { false };
    std::FILE* m_stream { nullptr };
    std::uintmax_t m_fileSize { 0 };
    std::uintmax_t m_fileLimit { kDefaultFileLimit };
    bool m_echo { true };
    bool m_verbose { false };
};

// Shorthands for DeviceLog::shared().log(...).
void logLine(std::string_view line);
void logLine(std::string_view line, std::string_view detail);

}
