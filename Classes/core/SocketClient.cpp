#include "SocketClient.h"

SocketClient& SocketClient::sharedInstance()
{
    static SocketClient client;
    return client;
}

// The channel itself comes with the Socket.IO client; until then the session
// has nothing to connect.
void SocketClient::connect() { }

void SocketClient::disconnect() { }
