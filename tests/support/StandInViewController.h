#pragma once

#include "Classes/core/DataSourceDelegate.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

// A plain screen that holds the place of one the store has not got yet: it
// shows its title and remembers the interface it stands for and the theme or
// user it was opened on. Like the screen it stands for, it can ask for a
// session and hear of the sign-in.
class StandInViewController final : public platform::ViewController, public DataSourceDelegate {
public:
    StandInViewController(std::string interfaceName, std::string title);

    std::string const& interfaceName() const { return m_interfaceName; }
    // The theme or user id a deep link opened it with.
    std::string const& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }

    void loadView() override;

    // The large title a stand-in shows across its middle.
    static std::shared_ptr<platform::Label> makeHeading(std::string text);

private:
    std::string m_interfaceName;
    std::string m_identifier;
};
