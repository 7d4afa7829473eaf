/*
 * Splits a byte stream into whole text frames with a small state machine. m_inFrame says whether a
 * 0x00 opened a frame, and m_sawClosingStart says whether a 0xFF came between frames. m_current
 * gathers text until the closing 0xFF moves it into the m_frames queue, which takeFrame empties
 * oldest first.
 */
#include "WebSocketFrameDecoder.h"

#include "platform/foundation/UTF8.h"

namespace platform {

// Marks the decoder Broken for good and drops any half-gathered text; frames already queued stay
// for takeFrame.
WebSocketFrameDecoder::State WebSocketFrameDecoder::fail(std::string problem)
{
    m_state = State::Broken;
    m_problem = std::move(problem);
    m_current.clear();
    return m_state;
}

WebSocketFrameDecoder::State WebSocketFrameDecoder::feed(std::string_view bytes)
{
    // The state is checked per byte, so bytes after a close in the same piece are left untouched:
    // "\xFF\x00\x00a" ends Closed with the last two bytes ignored.
    for (char character : bytes) {
        if (m_state != State::Open)
            return m_state;
        auto const byte = static_cast<unsigned char>(character);
        // After a 0xFF between frames, only 0x00 completes the closing frame.
        if (m_sawClosingStart) {
            if (byte != 0x00)
                return fail("a length-prefixed frame, which this connection does not speak");
            m_state = State::Closed;
            return m_state;
        }
        if (!m_inFrame) {
            if (byte == 0x00) {
                m_inFrame = true;
                continue;
            }
            if (byte == 0xFF) {
                m_sawClosingStart = true;
                continue;
            }
            return fail("a byte outside any frame");
        }
        if (byte == 0xFF) {
            // UTF-8 is checked only once the frame is whole, since a piece can end inside a
            // multi-byte character.
            if (!isValidUTF8(m_current))
                return fail("a frame that is not UTF-8 text");
            m_frames.push_back(std::move(m_current));
            m_current.clear();
            m_inFrame = false;
            continue;
        }
        // Checked before appending, so with a limit of 3, "abc" passes and a fourth text byte
        // fails.
        if (m_current.size() >= m_maximumFrameBytes)
            return fail("a frame larger than " + std::to_string(m_maximumFrameBytes) + " bytes");
        m_current.push_back(character);
    }
    return m_state;
}

std::string WebSocketFrameDecoder::takeFrame()
{
    // An empty answer here looks the same as an empty frame; check hasFrame first.
    if (m_frames.empty())
        return {};
    std::string frame = std::move(m_frames.front());
    m_frames.pop_front();
    return frame;
}

std::string WebSocketFrameDecoder::encode(std::string_view text)
{
    std::string frame;
    frame.reserve(text.size() + 2);
    // The text goes in unchanged: "hi" becomes the four bytes 0x00 'h' 'i' 0xFF.
    frame.push_back('\x00');
    frame.append(text);
    frame.push_back('\xFF');
    return frame;
}

}
