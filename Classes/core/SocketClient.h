#pragma once

// The handset's push channel to the service's desktop web site.
class SocketClient {
public:
    static SocketClient& sharedInstance();

    // Connects to the push host unless already connected.
    void connect();
    void disconnect();
};
