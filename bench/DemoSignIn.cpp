#include "DemoSignIn.h"

#include "Classes/core/DataSource.h"
#include "platform/foundation/RunLoop.h"

namespace {

class SignInWaiter : public DataSourceDelegate {
public:
    bool answered { false };
    bool success { false };
    void didGetLoginResponse(bool ok, std::optional<std::string> const&) override
    {
        answered = true;
        success = ok;
    }
};

}

bool signInAsDemo()
{
    auto waiter = std::make_shared<SignInWaiter>();
    DataSource::sharedDataSource().setDelegate(waiter);
    DataSource::sharedDataSource().loginWithUsername("demo", "themes");
    platform::RunLoop::main().runUntil([&] { return waiter->answered; }, 20);
    DataSource::sharedDataSource().setDelegate({});
    return waiter->success;
}
