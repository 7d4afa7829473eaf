#pragma once

#include "Classes/builder/apps/AppIcon.h"

#include "Classes/shell/QVNetworkImageView.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// The two bars across the top of the picker's sheet, over the top of its
// grid: the title bar (the title, beside it an application's icon for an
// icon picker, and "Done") and the section bar with the "Browse" and
// "Upload" buttons, the shown section's selected. The buttons only tell;
// the picker decides.
class DesignerPickerBars {
public:
    using AppIcon = ::AppIcon;

    struct Actions {
        // The buttons act only while it lives.
        std::weak_ptr<void> owner;
        std::function<void()> done;
        std::function<void(int section)> section;
    };

    // Both add their views to `sheet`, `width` points wide, in front of
    // what it holds.
    void buildTitleBar(platform::View& sheet, double width, int imageType, std::string const& appTitle, AppIcon const& appIcon,
        Actions const& actions);
    void buildSectionButtons(platform::View& sheet, double width, Actions const& actions);

    void selectSection(int section);

    // A button of the builder's dark bars: its title light grey and bold on
    // the rounded bar-button picture, darker while pressed.
    static std::shared_ptr<platform::Button> barButton(platform::Rect const& frame, std::string title);

    std::shared_ptr<platform::Label> const& headerLabel() const { return m_headerLabel; }
    std::shared_ptr<QVNetworkImageView> const& headerIcon() const { return m_headerIcon; }
    std::shared_ptr<platform::Button> const& doneButton() const { return m_doneButton; }
    std::vector<std::shared_ptr<platform::Button>> const& sectionButtons() const { return m_sectionButtons; }

private:
    std::shared_ptr<platform::Label> m_headerLabel;
    std::shared_ptr<QVNetworkImageView> m_headerIcon;
    std::shared_ptr<platform::Button> m_doneButton;
    std::vector<std::shared_ptr<platform::Button>> m_sectionButtons;
};
