#pragma once

#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <memory>

// A plain first screen while the store's own screens are not there: a title
// bar, a greeting that follows a typed name, and a button that shows an
// alert.
class PlaceholderViewController final : public platform::ViewController,
                                        public platform::TextFieldDelegate,
                                        public platform::AlertViewDelegate {
public:
    void loadView() override;

    bool textFieldShouldReturn(platform::TextField& field) override;
    void alertViewDidDismiss(platform::AlertView& alert, int index) override;

private:
    void showHello();

    std::shared_ptr<platform::Label> m_greeting;
    std::shared_ptr<platform::TextField> m_nameField;
    std::shared_ptr<platform::Button> m_helloButton;
};
