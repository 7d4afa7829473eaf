#pragma once

#include "platform/graphics/Image.h"

#include <functional>
#include <memory>
#include <string>

// The theme page's header picture: the left part of the theme's thumbnail
// with its corners rounded, fetched once beside the page's work and handed
// to `arrived` on the main thread. A page that has gone is never called.
class ThemeViewerThumbnail {
public:
    static constexpr double kTimeout = 10;

    // Asks for `address` unless a fetch is out or it is no web address.
    static void fetch(std::string const& address, std::weak_ptr<ThemeViewerThumbnail> self,
        std::function<void(std::shared_ptr<platform::Image> const&)> arrived);
    bool isFetching() const { return m_fetching; }

    // The rounded part of the picture in `bytes`; any thread.
    static std::shared_ptr<platform::Image> headerPicture(std::string const& bytes);

private:
    bool m_fetching { false };
};
