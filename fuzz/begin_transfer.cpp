// A theme pushed from the desktop site: the argument of a
// "toDevice beginTransfer" event, whatever it holds, as the push channel's
// client hands it to the transfer queue.
#include "fuzz/FuzzSession.h"

#include "Classes/core/SocketClient.h"
#include "Classes/core/TransferQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/socketio/SocketIOPacket.h"
#include "platform/ui/ButtonPanel.h"

using fuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto& session = fuzzing::FuzzSession::shared();
    session.signIn();
    std::string const argument(reinterpret_cast<char const*>(data), size);
    auto const packet = platform::parseSocketIOPacket(R"(5:::{"name":"toDevice beginTransfer","args":[)" + argument + "]}");
    if (!packet)
        return 0;

    auto& client = SocketClient::sharedInstance();
    client.socketIODidReceiveEvent(client.socketIO(), *packet);

    auto const& list = TransferQueue::shared().transferList();
    require(list.size() <= 1, "one push queued more than one theme");
    for (auto const& job : list)
        require(TransferQueue::isAcceptableThemeID(job.themeID), "a theme id the queue does not take was queued");

    platform::RunLoop::main().runPending();
    TransferQueue::resetForTesting();
    platform::ButtonPanel::resetForTesting();
    session.sent().clear();
    return 0;
}
