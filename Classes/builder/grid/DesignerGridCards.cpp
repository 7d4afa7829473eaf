/*
 * Static helpers that copy a theme's edits into the builder grid's cells. Each one reads property
 * values or the edited icon from the document and pushes them into the cell. The two card helpers
 * then ask for a redraw, so the card lays itself out only after its kind and content are set.
 */
#include "DesignerGridCards.h"

#include "DesignerCollectionViewAppCell.h"
#include "DesignerCollectionViewIconOptionsCell.h"
#include "DesignerCollectionViewWidgetCell.h"
#include "Classes/builder/ThemeEditsDocument.h"

#include <utility>

void DesignerGridCards::showApplication(DesignerCollectionViewAppCell& cell, ApplicationEntry const& entry, ThemeEditsDocument const& document,
    bool showsSeparator)
{
    cell.setDisplayName(entry.title);
    // The icon is chosen in this order: the edited icon, then the entry's already loaded image,
    // then the entry's address to load from.
    if (auto icon = document.shownAppIcon(entry.id))
        cell.setIconImage(*icon);
    else if (entry.image)
        cell.setIconImage(entry.image);
    else
        cell.setIconImage(entry.imageAddress);
    cell.setShowsSeparator(showsSeparator);
}

void DesignerGridCards::showWidget(DesignerCollectionViewWidgetCell& card, BackgroundCard which, ThemeEditsDocument const& document)
{
    if (which == WallpapersCard) {
        card.setWidgetType(DesignerCollectionViewWidgetCellView::Wallpapers);
        card.setImage1(document.themePropertyAtKeyPath("lockscreen.background"));
        card.setImage2(document.themePropertyAtKeyPath("homescreen.background"));
    } else {
        card.setWidgetType(DesignerCollectionViewWidgetCellView::Dock);
        card.setImage1(document.themePropertyAtKeyPath("homescreen.dock-bg"));
    }
    // This comes last because the widget card lays out for its kind and images here.
    card.setNeedsDisplay();
}

void DesignerGridCards::showIconOptions(DesignerCollectionViewIconOptionsCell& card, ThemeEditsDocument const& document)
{
    // Each slider tag is paired with the theme key path it mirrors.
    static constexpr std::pair<int, char const*> kOptions[] = {
        { ThemeEditsDocument::IconTransparency, "homescreen.icon-transparency" },
        { ThemeEditsDocument::UndockedLabelColor, "homescreen.label-style.undocked.color" },
        { ThemeEditsDocument::DockedLabelColor, "homescreen.label-style.docked.color" },
    };
    for (auto const& [tag, keyPath] : kOptions) {
        // An absent property leaves that slider as it already was.
        if (auto value = document.themePropertyAtKeyPath(keyPath))
            card.setSliderValue(tag, *value);
    }
    card.setNeedsDisplay();
}
