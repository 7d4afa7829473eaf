/*
 * Holds the one shared pasteboard in a SharedSlot; setString stores the text, raises the change
 * count, then calls the change callback.
 */
#include "Pasteboard.h"

#include "platform/foundation/SharedSlot.h"

#include <memory>

namespace platform {

Pasteboard& Pasteboard::general()
{
    return *SharedSlot<Pasteboard>::instance();
}

void Pasteboard::resetForTesting()
{
    SharedSlot<Pasteboard>::reset();
}

void Pasteboard::setString(std::string text)
{
    m_string = std::move(text);
    ++m_changeCount;
    if (m_onChange)
        m_onChange(m_string);
}

}
