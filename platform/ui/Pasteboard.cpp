#include "Pasteboard.h"

#include <memory>

namespace platform {

namespace {

std::unique_ptr<Pasteboard>& boardSlot()
{
    static std::unique_ptr<Pasteboard> board;
    return board;
}

}

Pasteboard& Pasteboard::general()
{
    auto& slot = boardSlot();
    if (!slot)
        slot = std::make_unique<Pasteboard>();
    return *slot;
}

void Pasteboard::resetForTesting()
{
    boardSlot().reset();
}

void Pasteboard::setString(std::string text)
{
    m_string = std::move(text);
    ++m_changeCount;
    if (m_onChange)
        m_onChange(m_string);
}

}
