#pragma once

#include "Classes/shell/QVNetworkImageView.h"
#include "platform/graphics/Image.h"

#include <memory>
#include <string>
#include <variant>

// An application's icon as the builder is given it: a picture the handset
// brings, the address of a theme's icon, or nothing.
using AppIcon = std::variant<std::monostate, std::shared_ptr<platform::Image>, std::string>;

// Shows a picture as it is and loads an address; nothing, or a null
// picture, leaves the view as it was.
inline void showAppIcon(QVNetworkImageView& view, AppIcon const& icon)
{
    if (auto const* picture = std::get_if<std::shared_ptr<platform::Image>>(&icon)) {
        if (!*picture)
            return;
        // A load still running would otherwise put the icon the view showed
        // before over this one when it arrives.
        view.cancelOperation();
        view.activityIndicator().stopAnimating();
        view.setImage(*picture);
    } else if (auto const* address = std::get_if<std::string>(&icon)) {
        view.setPathToNetworkImage(*address);
    }
}
