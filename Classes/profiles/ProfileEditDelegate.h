#pragma once

// What the profile editor tells the profile page that opened it.
class ProfileEditDelegate {
public:
    virtual ~ProfileEditDelegate() = default;
    // The service took the edited profile; the page shows it afresh.
    virtual void profileChanged() = 0;
};
