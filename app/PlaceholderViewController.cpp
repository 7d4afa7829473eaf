/*
 * Builds one whole screen in loadView: a dark backdrop with an optional background picture, a
 * title bar, a greeting label, a name field and a button. The controller serves as the field's
 * delegate and the alert's delegate. Returning from the field sets the greeting from the typed
 * name. The button shows an alert, and dismissing the alert changes the greeting again. loadView
 * calls shared_from_this, so the controller must already be owned by a shared_ptr.
 */
#include "PlaceholderViewController.h"

#include "platform/graphics/ImageRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

using namespace platform;

void PlaceholderViewController::loadView()
{
    Rect screen = Screen::bounds();
    auto view = std::make_shared<View>(screen);
    view->setBackgroundColor(Color::rgb(0.1, 0.11, 0.13));
    // The picture is optional; without it the solid colour set above is what shows.
    if (auto background = ImageRegistry::shared().named("background.png")) {
        auto backdrop = std::make_shared<ImageView>(background);
        backdrop->setFrame(screen);
        view->addSubview(backdrop);
    }

    auto bar = std::make_shared<ImageView>(ImageRegistry::shared().named("navBar.png"));
    // The bar sits 20 points down, below the status bar, and the title label shares its frame.
    bar->setFrame({ 0, 20, screen.width(), 44 });
    bar->setBackgroundColor(Color::rgb(0.2, 0.23, 0.27));
    view->addSubview(bar);
    auto title = std::make_shared<Label>(Rect { 0, 20, screen.width(), 44 });
    title->setText("Quorvalent");
    title->setFont(Font::boldSystem(20));
    title->setTextColor(Color::whiteColor());
    title->setBackgroundColor(Color::clear());
    title->setTextAlignment(TextAlignment::Center);
    title->setShadowColor(Color::black().withAlpha(0.8));
    view->addSubview(title);

    m_greeting = std::make_shared<Label>(Rect { 20, 110, screen.width() - 40, 30 });
    m_greeting->setText("Welcome to Quorvalent");
    m_greeting->setFont(Font::system(17));
    m_greeting->setTextColor(Color::white(0.85));
    m_greeting->setBackgroundColor(Color::clear());
    m_greeting->setTextAlignment(TextAlignment::Center);
    view->addSubview(m_greeting);

    m_nameField = std::make_shared<TextField>(Rect { 40, 160, screen.width() - 80, 31 });
    m_nameField->setBorderStyle(TextBorderStyle::RoundedRect);
    m_nameField->setPlaceholder("Your name");
    m_nameField->setReturnKeyType(ReturnKeyType::Done);
    // The cast comes from shared_from_this, so it throws if nothing shares ownership of the
    // controller yet.
    m_nameField->setDelegate(std::dynamic_pointer_cast<TextFieldDelegate>(shared_from_this()));
    view->addSubview(m_nameField);

    // It is inset 90 on each side, so a 320-wide screen gives a 140-wide button.
    m_helloButton = std::make_shared<Button>(Rect { 90, 220, screen.width() - 180, 40 });
    m_helloButton->setTitle("Say Hello");
    m_helloButton->setTitleColor(Color::whiteColor());
    m_helloButton->setBackgroundColor(Color::rgb(0.16, 0.45, 0.8));
    m_helloButton->setCornerRadius(8);
    // The target is held weakly, while the lambda calls through the raw `this`.
    m_helloButton->addTarget(weak_from_this(), TouchUpInside, [this](Control&) { showHello(); });
    view->addSubview(m_helloButton);

    setView(view);
}

bool PlaceholderViewController::textFieldShouldReturn(TextField& field)
{
    field.resignFirstResponder();
    // An empty field puts the welcome back; any other text becomes "Hello, " followed by that
    // text.
    m_greeting->setText(field.text().empty() ? "Welcome to Quorvalent" : "Hello, " + field.text());
    return true;
}

void PlaceholderViewController::showHello()
{
    // Passing the controller as delegate routes the OK press to alertViewDidDismiss.
    auto alert = std::make_shared<AlertView>("Hello", "The store opens here soon.", std::dynamic_pointer_cast<AlertViewDelegate>(shared_from_this()), "OK");
    alert->show();
}

void PlaceholderViewController::alertViewDidDismiss(AlertView&, int)
{
    // Any button index gives the same text.
    m_greeting->setText("See you soon");
}
