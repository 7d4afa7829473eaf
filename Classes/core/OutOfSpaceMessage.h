#pragma once

// What the app says wherever a write fails, or would fail, for lack of room
// on the handset: one text for every such place.
inline constexpr char const* outOfSpaceMessage()
{
    return "There is not enough space left on this handset. Free some space and try again.";
}
