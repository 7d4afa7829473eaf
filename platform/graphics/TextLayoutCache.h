#pragma once

// Private to the graphics layer.

#include "Font.h"
#include "Painter.h"

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

typedef struct _PangoLayout PangoLayout;
typedef struct _cairo cairo_t;

namespace platform {

// Laying text out is most of what drawing a label costs, and a screen draws
// the same texts frame after frame: the layouts made lately are kept and
// handed out again. A layout depends on the drawing's scale, so that is part
// of what it is kept by. Each thread has its own cache (pango's font maps
// are per thread); the least recently used layouts go first past `capacity`.
class TextLayoutCache {
public:
    static constexpr std::size_t kCapacity = 512;

    static TextLayoutCache& forThisThread();

    explicit TextLayoutCache(std::size_t capacity = kCapacity);
    ~TextLayoutCache();
    TextLayoutCache(TextLayoutCache const&) = delete;
    TextLayoutCache& operator=(TextLayoutCache const&) = delete;

    // A reference the caller releases with g_object_unref; the layout is
    // shared, so it must not be changed.
    PangoLayout* layout(cairo_t* context, std::string_view text, Font const& font, double width, TextStyle const& style);

    std::size_t count() const { return m_entries.size(); }
    void clear();

private:
    struct Entry {
        PangoLayout* layout { nullptr };
        std::list<std::string>::iterator recency;
    };

    static std::string keyFor(cairo_t* context, std::string_view text, Font const& font, double width, TextStyle const& style);

    std::size_t m_capacity;
    std::unordered_map<std::string, Entry> m_entries;
    // Most recently used first.
    std::list<std::string> m_recency;
};

}
