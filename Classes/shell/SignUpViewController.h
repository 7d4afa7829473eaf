#pragma once

#include "Classes/core/DataSourceDelegate.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <array>
#include <memory>
#include <string>

namespace platform {
class ActivityIndicatorView;
}

// The form on which a new user makes an account: a user name, a password
// typed twice and an e-mail address typed twice, one grouped row each. "Go"
// checks the form and asks the service to register the account; a success
// is confirmed in an alert whose dismissal closes the screen, leaving the
// person on the sign-in screen. Making an account signs nobody in.
class SignUpViewController : public platform::ViewController,
                             public DataSourceDelegate,
                             public platform::TextFieldDelegate,
                             public platform::AlertViewDelegate,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate {
public:
    static constexpr int kSuccessAlertTag = 1337;
    static constexpr double kKeyboardContentInset = 255;
    static constexpr double kKeyboardIndicatorInset = 220;
    static constexpr double kSubmitDelay = 0.3;
    static constexpr double kFooterHeight = 70;
    static constexpr char const* kPasswordPlaceholder = "\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF";
    static constexpr char const* kEmailPlaceholder = "you@example.com";

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The person's actions.
    void signUpButtonAction();
    void cancelButtonAction();
    // Cancel drops what was typed, so Escape keeps a form that holds any.
    bool leavingDropsChanges() const override;
    // Opens the terms of service named in the footer.
    void openTerms();
    bool textFieldShouldReturn(platform::TextField& field) override;
    void textFieldDidBeginEditing(platform::TextField& field) override;
    void keyboardDidHide();
    void alertViewDidDismiss(platform::AlertView& alert, int index) override;
    void showAlertViewWithTitle(std::string const& title, std::string const& content);

    // The answer, through DataSource's reply router.
    void didGetSignUpResponse(bool success, std::optional<std::string> const& message) override;

    // The table: three sections of 1, 2 and 2 rows, the terms under the last.
    int numberOfSectionsInTableView(platform::TableView&) override { return 3; }
    int numberOfRowsInSection(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, platform::IndexPath const& indexPath) override;
    double heightForFooterInSection(platform::TableView&, int section) override;
    std::shared_ptr<platform::View> viewForFooterInSection(platform::TableView&, int section) override;

    // The terms page's address: the web site followed by "/terms/".
    static std::string termsAddress();

    std::shared_ptr<platform::TableView> const& scrollView() const { return m_scrollView; }
    std::shared_ptr<platform::ActivityIndicatorView> const& activityView() const { return m_activityView; }
    std::shared_ptr<platform::TextField> const& userNameTextField() const { return m_fields[0]; }
    std::shared_ptr<platform::TextField> const& passwordTextField() const { return m_fields[1]; }
    std::shared_ptr<platform::TextField> const& confirmPasswordTextField() const { return m_fields[2]; }
    std::shared_ptr<platform::TextField> const& emailTextField() const { return m_fields[3]; }
    std::shared_ptr<platform::TextField> const& confirmEmailTextField() const { return m_fields[4]; }

private:
    std::shared_ptr<SignUpViewController> self();
    void makeBarButtons();
    void makeFields();
    void setFieldsEnabled(bool enabled);
    // Closes the screen; an answer still on its way reaches nobody.
    void close();
    // The field a row holds, by the fields' tags 1 to 5.
    static platform::IndexPath rowOfTag(int tag);

    std::shared_ptr<platform::TableView> m_scrollView;
    std::shared_ptr<platform::ActivityIndicatorView> m_activityView;
    std::array<std::shared_ptr<platform::TextField>, 5> m_fields;
    bool m_requestOut { false };
    platform::TimerHandle m_pendingSubmit { 0 };
};
