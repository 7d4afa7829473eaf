#include "TextLayoutCache.h"

#include "PangoText.h"

#include <cstring>
#include <pango/pangocairo.h>

namespace platform {

TextLayoutCache& TextLayoutCache::forThisThread()
{
    thread_local TextLayoutCache cache;
    return cache;
}

TextLayoutCache::TextLayoutCache(std::size_t capacity)
    : m_capacity(capacity < 1 ? 1 : capacity)
{
}

TextLayoutCache::~TextLayoutCache()
{
    clear();
}

void TextLayoutCache::clear()
{
    for (auto& [key, entry] : m_entries)
        g_object_unref(entry.layout);
    m_entries.clear();
    m_recency.clear();
}

// Everything the layout is made from, as bytes: the scale and rotation of
// the drawing (not where it is), the font, the width, the style and the text.
std::string TextLayoutCache::keyFor(cairo_t* context, std::string_view text, Font const& font, double width, TextStyle const& style)
{
    cairo_matrix_t matrix;
    cairo_get_matrix(context, &matrix);
    double const numbers[] = { matrix.xx, matrix.yx, matrix.xy, matrix.yy, font.size, width };
    int const choices[] = { font.bold, font.italic, int(style.alignment), int(style.lineBreak), style.lines };
    std::string key(sizeof numbers + sizeof choices, '\0');
    std::memcpy(key.data(), numbers, sizeof numbers);
    std::memcpy(key.data() + sizeof numbers, choices, sizeof choices);
    key.append(text);
    return key;
}

PangoLayout* TextLayoutCache::layout(cairo_t* context, std::string_view text, Font const& font, double width, TextStyle const& style)
{
    std::string key = keyFor(context, text, font, width, style);
    if (auto found = m_entries.find(key); found != m_entries.end()) {
        // Not updated from `context`: that would lay it out again for every
        // new target, and what it depends on (the scale; our font options
        // are set on the layout itself) is part of the key.
        m_recency.splice(m_recency.begin(), m_recency, found->second.recency);
        return PANGO_LAYOUT(g_object_ref(found->second.layout));
    }
    PangoLayout* made = newTextLayout(context, text, font, width, style);
    while (m_entries.size() >= m_capacity) {
        auto oldest = m_entries.find(m_recency.back());
        g_object_unref(oldest->second.layout);
        m_entries.erase(oldest);
        m_recency.pop_back();
    }
    m_recency.push_front(key);
    m_entries.emplace(std::move(key), Entry { made, m_recency.begin() });
    return PANGO_LAYOUT(g_object_ref(made));
}

}
