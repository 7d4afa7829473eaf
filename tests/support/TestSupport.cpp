#include "TestSupport.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SecureStore.h"
#include "platform/foundation/UserDefaults.h"

#include <cstdlib>
#include <stdexcept>

namespace testing_support {

TemporaryFolder::TemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qv-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
}

HandsetFixture::HandsetFixture()
    : m_clock(std::make_shared<platform::ManualClock>())
{
    platform::HandsetRoot::set(m_root.path());
    platform::RunLoop::resetMainForTesting(m_clock);
    platform::NotificationCenter::resetForTesting();
    platform::UserDefaults::resetForTesting();
    platform::SecureStore::resetForTesting();
    platform::DeviceLog::resetForTesting();
    platform::DeviceLog::shared().setEchoToStandardError(false);
}

HandsetFixture::~HandsetFixture()
{
    platform::UserDefaults::resetForTesting();
    platform::SecureStore::resetForTesting();
    platform::DeviceLog::resetForTesting();
    platform::NotificationCenter::resetForTesting();
    platform::RandomSource::replaceForTesting(nullptr);
    platform::RunLoop::resetMainForTesting(std::make_shared<platform::SteadyClock>());
}

int runShell(std::string const& command)
{
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}
