#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

// A server of ours started for a test: it says where it listens with one line
// "listening on http://127.0.0.1:PORT/" on standard output. It is killed with
// the test process if that ends first, and stopped when this goes.
class ListeningProcess {
public:
    ListeningProcess() = default;
    ~ListeningProcess() { stop(); }
    ListeningProcess(ListeningProcess const&) = delete;
    ListeningProcess& operator=(ListeningProcess const&) = delete;

    // `arguments` starts with the program (looked up on the path). Its
    // standard error goes to `errorLog` when one is given. Waits up to
    // `limit` for the line.
    bool start(std::vector<std::string> arguments, std::chrono::milliseconds limit, std::filesystem::path const& errorLog, std::string* error);
    // Asks it to end, and kills it when it has not within `limit`.
    void stop(std::chrono::milliseconds limit = std::chrono::seconds(5));
    void signal(int number) const;

    bool running() const { return m_pid > 0; }
    int port() const { return m_port; }

private:
    pid_t m_pid { -1 };
    int m_output { -1 };
    int m_port { 0 };
};

}
