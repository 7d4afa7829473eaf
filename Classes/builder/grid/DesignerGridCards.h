#pragma once

#include "Classes/builder/apps/ApplicationEntry.h"

class DesignerCollectionViewAppCell;
class DesignerCollectionViewIconOptionsCell;
class DesignerCollectionViewWidgetCell;
class ThemeEditsDocument;

// How the builder's grid fills its cells from the theme's edits, the way a
// theme row is filled apart from its list: an application of the Icons tab,
// and the three cards of the Backgrounds tab (the wallpapers, the dock and
// the icon options).
class DesignerGridCards {
public:
    enum BackgroundCard { WallpapersCard = 0,
        DockCard = 1,
        IconOptionsCard = 2 };
    static constexpr int kBackgroundCards = 3;

    // The icon shown is the edited one, else the application's own.
    static void showApplication(DesignerCollectionViewAppCell& cell, ApplicationEntry const& entry, ThemeEditsDocument const& document,
        bool showsSeparator);
    static void showWidget(DesignerCollectionViewWidgetCell& card, BackgroundCard which, ThemeEditsDocument const& document);
    static void showIconOptions(DesignerCollectionViewIconOptionsCell& card, ThemeEditsDocument const& document);
};
