#pragma once

#include "Classes/core/DataSourceDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace platform {
class ActivityIndicatorView;
class Button;
class ImageView;
}
class SignInTextField;

// The full-screen form through which a person signs in with a user name and
// a password. The model asks for it when a request needs a session that it
// cannot restore, and after a sign-out; the shell's prompts show it. On
// success it hands DataSource's delegate slot to the screen that caused it
// to appear (its caller), tells that screen, and closes; a refusal puts the
// form back as it was typed.
class SignInNewViewController : public platform::ViewController,
                                public DataSourceDelegate,
                                public platform::TextFieldDelegate {
public:
    static constexpr int kUsernameTag = 1;
    static constexpr int kPasswordTag = 2;
    // The handset's status bar stands above the form; the form rests below
    // it and slides this far up while the small screen's keyboard is out.
    static constexpr double kRestingTop = 20;
    static constexpr double kRaisedTop = -50;
    static constexpr double kLogoTop = 35;
    static constexpr char const* kSignInTitle = "Sign In";
    static constexpr char const* kSigningInTitle = "Signing in...";

    // Without the entrance (after a sign-out); it fades in.
    SignInNewViewController();
    // With or without the entrance; the presenter picks the transition.
    explicit SignInNewViewController(bool animateEntrance);

    // Whether a sign-in screen is presented now.
    static bool isShowing();

    std::shared_ptr<DataSourceDelegate> callerViewController() const { return m_caller.lock(); }
    void setCallerViewController(std::weak_ptr<DataSourceDelegate> caller) { m_caller = std::move(caller); }
    bool animateEntrance() const { return m_animateEntrance; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The person's actions.
    void signIn();
    void signUp();
    void textFieldTextChanged(platform::TextField& field);
    bool textFieldShouldReturn(platform::TextField& field) override;
    void textFieldDidBeginEditing(platform::TextField& field) override;
    void shrinkFields();
    void expandFields();

    // The answer, through DataSource's reply router.
    void didGetLoginResponse(bool success, std::optional<std::string> const& message) override;

    // The form's parts, as the interface file names them.
    std::shared_ptr<SignInTextField> const& usernameField() const { return m_usernameField; }
    std::shared_ptr<SignInTextField> const& passwordField() const { return m_passwordField; }
    std::shared_ptr<platform::Button> const& signInButton() const { return m_signInButton; }
    std::shared_ptr<platform::Button> const& signUpButton() const { return m_signUpButton; }
    std::shared_ptr<platform::ActivityIndicatorView> const& signInLoading() const { return m_signInLoading; }
    std::shared_ptr<platform::ImageView> const& heroLogo() const { return m_heroLogo; }
    std::shared_ptr<platform::ImageView> const& heroBackground() const { return m_heroBackground; }
    std::shared_ptr<platform::View> const& signInFieldset() const { return m_signInFieldset; }
    std::shared_ptr<platform::View> const& slidingView() const { return m_slidingView; }
    bool isFourInch() const { return m_fourInch; }

private:
    std::shared_ptr<SignInNewViewController> self();
    void playEntrance();
    void setBusy(bool busy);

    std::weak_ptr<DataSourceDelegate> m_caller;
    bool m_animateEntrance { false };
    bool m_fourInch { false };
    std::shared_ptr<SignInTextField> m_usernameField;
    std::shared_ptr<SignInTextField> m_passwordField;
    std::shared_ptr<platform::Button> m_signInButton;
    std::shared_ptr<platform::Button> m_signUpButton;
    std::shared_ptr<platform::ActivityIndicatorView> m_signInLoading;
    std::shared_ptr<platform::ImageView> m_heroLogo;
    std::shared_ptr<platform::ImageView> m_heroBackground;
    std::shared_ptr<platform::View> m_signInFieldset;
    std::shared_ptr<platform::View> m_slidingView;
};
