#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/IndexPath.h"

#include <cstddef>
#include <optional>
#include <string>

// The theme page's table as rows: which row is what and how tall it is, for
// the theme shown. Section 0 holds the header, the description and the
// creator between separators; section 1 the content sources (when the theme
// names any) and the comments; section 2 the screenshot.
class ThemeViewerRows {
public:
    enum class RowKind { Header,
        Separator,
        Description,
        Creator,
        ContentFrom,
        Comments,
        Screenshot };
    static constexpr double kMinimumDescriptionHeight = 44;
    static constexpr double kDescriptionWidth = 284;
    static constexpr std::size_t kContentFromLength = 60;

    // Nothing is shown until the theme is in.
    void show(bool hasContentFrom, std::string const& description);
    bool isLoaded() const { return m_loaded; }
    double descriptionHeight() const { return m_descriptionHeight; }

    int rowsIn(int section) const;
    RowKind kind(platform::IndexPath const& indexPath) const;
    double height(platform::IndexPath const& indexPath) const;
    // The one row of section 1 is the comments alone.
    bool commentsStandAlone() const { return sectionOneRows() == 1; }

    static double descriptionHeightFor(std::string const& description);
    static std::string contentFromLine(std::string const& contentFrom);
    // The comment badge's frame for its title, or nothing for no badge.
    static std::optional<platform::Rect> badgeFrame(std::string const& comments, double titleWidth);
    static platform::Rect screenshotFrame(std::string const& device);

private:
    int sectionOneRows() const { return m_hasContentFrom ? 3 : 1; }

    bool m_loaded { false };
    bool m_hasContentFrom { false };
    double m_descriptionHeight { 0 };
};
