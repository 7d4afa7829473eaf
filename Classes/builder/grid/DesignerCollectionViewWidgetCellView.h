#pragma once

#include "platform/ui/View.h"

// The drawn frame of a Backgrounds card: the card's picture, its title and,
// for the wallpapers and dock cards, the frames their slots sit in.
class DesignerCollectionViewWidgetCellView : public platform::View {
public:
    // The kinds of card: the wallpapers, the dock and the icon options.
    enum WidgetType { Wallpapers = 0,
        Dock = 1,
        IconOptions = 2 };

    explicit DesignerCollectionViewWidgetCellView(platform::Rect const& frame = {});

    int widgetType() const { return m_widgetType; }
    void setWidgetType(int type);

    // The title a kind of card shows; empty for an unknown kind.
    static char const* titleFor(int widgetType);

    void draw(platform::Painter& painter, platform::Rect const& rect) override;

private:
    void drawWallpaperSlots(platform::Painter& painter) const;

    int m_widgetType { Wallpapers };
};
