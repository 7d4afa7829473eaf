#pragma once

#include "platform/foundation/Json.h"
#include "tests/support/ListeningProcess.h"
#include "tests/support/TestSupport.h"

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

// The real push host (socket.io 0.9 under node) on a free port of 127.0.0.1,
// for one test, with a settings file of its own; stopped at the end.
class PushHostProcess {
public:
    static constexpr char const* kPrefix = "testPrefix8Rd3Jx0Qm5Wz2Lk7Vb4Nc9Hs1Gf6Dt0Ya3Pe8Ui5Oq2Wr7Ty4Mn1";

    PushHostProcess() = default;
    ~PushHostProcess();
    PushHostProcess(PushHostProcess const&) = delete;
    PushHostProcess& operator=(PushHostProcess const&) = delete;

    // Starts it with extra arguments ("--heartbeat-interval", "1", ...) and
    // waits (bounded) for its "listening on" line.
    bool start(std::vector<std::string> const& extraArguments = {}, std::string* error = nullptr);
    void stop();
    // Starts it again after stop(), on the port it had, as a host that went
    // down and came back.
    bool restart(std::string* error = nullptr);
    // Freezes and thaws the process, so that it goes silent without closing.
    void pause();
    void resume();

    int port() const { return m_port; }

    // The control endpoints; absent when the host did not answer.
    std::optional<platform::Json> get(std::string const& path) const;
    std::optional<platform::Json> post(std::string const& path, platform::Json const& body) const;
    platform::Json events() const;
    platform::Json devices() const;
    // Events of one name, in order.
    std::vector<platform::Json> eventsNamed(std::string const& name) const;

    // Polls `accept` every 20 ms for at most `seconds`, running the main
    // loop's posted work in between; answers its last say.
    static bool eventually(std::function<bool()> const& accept, double seconds = 30);

private:
    bool startOn(int port, std::string* error);

    TemporaryFolder m_folder;
    ListeningProcess m_process;
    std::vector<std::string> m_extraArguments;
    int m_port { 0 };
};

}
