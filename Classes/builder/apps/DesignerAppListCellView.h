#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/View.h"

#include <string>

// The drawn face of an application's row in a list: the row picture (its
// selected form while selected), the application's name and, under it, a
// second line, each cut short with an ellipsis where it would pass 200
// points, with a hard black shadow above.
class DesignerAppListCellView : public platform::View {
public:
    static constexpr char const* kBackgroundPicture = "builderAppListCell.png";
    static constexpr char const* kSelectedBackgroundPicture = "builderAppListCellSelected.png";
    // Where each text starts, and how wide it may run.
    static constexpr platform::Point kTitleOrigin { 60, 10 };
    static constexpr platform::Point kSubtitleOrigin { 60, 29 };
    static constexpr double kTextWidth = 200;

    static platform::Font titleFont() { return platform::Font::boldSystem(14); }
    static platform::Font subtitleFont() { return platform::Font::boldSystem(11); }
    static platform::Color titleColor() { return platform::Color::white(163 / 255.0); }
    static platform::Color subtitleColor() { return platform::Color::white(111 / 255.0); }

    explicit DesignerAppListCellView(platform::Rect const& frame);

    bool selected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    std::string const& appTitle() const { return m_appTitle; }
    void setAppTitle(std::string title) { m_appTitle = std::move(title); }
    std::string const& appSubtitle() const { return m_appSubtitle; }
    void setAppSubtitle(std::string subtitle) { m_appSubtitle = std::move(subtitle); }

    void draw(platform::Painter& painter, platform::Rect const& rect) override;

private:
    bool m_selected { false };
    std::string m_appTitle;
    std::string m_appSubtitle;
};
