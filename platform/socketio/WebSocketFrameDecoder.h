#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace platform {

// The early WebSocket framing (hixie-75): each text frame is a 0x00 byte, the
// UTF-8 text and a 0xFF byte. Bytes arrive in whatever pieces the network
// gives; frames come out whole, in order.
class WebSocketFrameDecoder {
public:
    enum class State {
        Open,
        // The peer sent the closing frame (0xFF 0x00).
        Closed,
        // A byte outside a frame, a length-prefixed frame, a frame over the
        // limit or text that is not UTF-8: the connection cannot go on.
        Broken,
    };

    static constexpr std::size_t kDefaultMaximumFrameBytes = 1024 * 1024;

    explicit WebSocketFrameDecoder(std::size_t maximumFrameBytes = kDefaultMaximumFrameBytes)
        : m_maximumFrameBytes(maximumFrameBytes)
    {
    }

    // Takes the next bytes; answers the state afterwards. Once not Open, it
    // takes nothing more.
    State feed(std::string_view bytes);

    bool hasFrame() const { return !m_frames.empty(); }
    std::string takeFrame();

    State state() const { return m_state; }
    std::string const& problem() const { return m_problem; }

    static std::string encode(std::string_view text);

private:
    State fail(std::string problem);

    std::size_t m_maximumFrameBytes;
    std::deque<std::string> m_frames;
    std::string m_current;
    bool m_inFrame { false };
    bool m_sawClosingStart { false };
    State m_state { State::Open };
    std::string m_problem;
};

}
