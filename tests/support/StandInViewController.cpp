#include "StandInViewController.h"

#include "platform/graphics/ImageRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

using namespace platform;

StandInViewController::StandInViewController(std::string interfaceName, std::string title)
    : m_interfaceName(std::move(interfaceName))
{
    setTitle(std::move(title));
}

void StandInViewController::loadView()
{
    Rect screen = Screen::bounds();
    auto view = std::make_shared<View>(screen);
    view->setBackgroundColor(Color::rgb(0.1, 0.11, 0.13));
    if (auto background = ImageRegistry::shared().named("background.png")) {
        auto backdrop = std::make_shared<ImageView>(background);
        backdrop->setFrame(screen);
        view->addSubview(backdrop);
    }
    // The identifier is read when the view loads, so it must be set before then to show. For
    // example, title Theme and identifier 42 read "Theme 42".
    view->addSubview(makeHeading(m_identifier.empty() ? title() : title() + " " + m_identifier));
    setView(view);
}

std::shared_ptr<Label> StandInViewController::makeHeading(std::string text)
{
    // The heading runs 120 points down and 30 high, across the screen's width with 20 points of
    // margin on each side.
    auto heading = std::make_shared<Label>(Rect { 20, 120, Screen::bounds().width() - 40, 30 });
    heading->setText(std::move(text));
    heading->setFont(Font::boldSystem(20));
    heading->setTextColor(Color::white(0.9));
    heading->setBackgroundColor(Color::clear());
    heading->setTextAlignment(TextAlignment::Center);
    return heading;
}
