/*
 * Gives each test a removable temporary folder and a handset fixture whose shared objects are
 * reset onto a manual clock under that folder. At the end, the shared objects are reset once more
 * onto a steady clock. runShell turns the shell's wait status into an exit code.
 */
#include "TestSupport.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/SharedResets.h"

#include <cstdlib>
#include <stdexcept>

namespace testing_support {

TemporaryFolder::TemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qv-test-XXXXXX").string();
    // mkdtemp rewrites the Xs in place, so the pattern string becomes the new folder's path.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code error;
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::remove_all(m_path, error);
}

HandsetFixture::HandsetFixture()
    : m_clock(std::make_shared<platform::ManualClock>())
{
    // The root is set before the reset, so shared objects made afresh find it on first use.
    platform::HandsetRoot::set(m_root.path());
    startAfresh();
}

void HandsetFixture::startAfresh()
{
    platform::resetAllForTesting(m_clock);
    platform::DeviceLog::shared().setEchoToStandardError(false);
}

HandsetFixture::~HandsetFixture()
{
    platform::resetAllForTesting(std::make_shared<platform::SteadyClock>());
}

int runShell(std::string const& command)
{
    int status = std::system(command.c_str());
    // A command killed by a signal answers -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}
