#pragma once

#include "Classes/core/PendingProfileSave.h"
#include "Classes/core/Records.h"
#include "Classes/shell/lists/GroupedRowPictures.h"
#include "ProfileEditField.h"

#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>

// The profile editor's fields: a row each for the user name, the full name,
// "About Me", the location, the web site and the private-account switch,
// filled from the user's profile, and the edits they hold. Each row keeps
// its cell, and with it what the user typed, however often it scrolls away.
class ProfileEditFields {
public:
    // The rows of the fields' section; the odd rows between are separators.
    static constexpr int kUsernameRow = 0;
    static constexpr int kFullNameRow = 2;
    static constexpr int kAboutMeRow = 4;
    static constexpr int kLocationRow = 6;
    static constexpr int kWebsiteRow = 8;
    static constexpr int kPrivateAccountRow = 10;
    static constexpr int kFieldRows = 11;

    static constexpr std::size_t kNameLimit = 60;
    static constexpr std::size_t kAboutMeLimit = 500;
    static constexpr std::size_t kLocationLimit = 1500;
    static constexpr std::size_t kWebsiteLimit = 38;

    // The profile is the page's own: what the editor has not shown yet is
    // sent from it.
    void setUser(std::shared_ptr<User> user) { m_user = user ? std::move(user) : std::make_shared<User>(); }
    std::shared_ptr<User> const& user() const { return m_user; }

    static double rowHeight(int row);
    // A row's cell with no reuse identifier, so the table never hands it to
    // another row; its pictures are rounded and inset.
    static std::shared_ptr<platform::TableViewCell> rowCell(double height, GroupedRowPictures::Position position, bool selectable);
    // The cell of field row `row`, its editors telling `fields` and `text`.
    std::shared_ptr<platform::TableViewCell> cell(int row, std::weak_ptr<platform::TextFieldDelegate> const& fields,
        std::weak_ptr<platform::TextViewDelegate> const& text);
    // The limit of the text field with this tag (its row plus one).
    static std::size_t lengthLimitForTag(int tag);

    // What the editors hold, and the profile's own values for rows never
    // shown.
    PendingProfileSave::Edits edits() const;
    // Whether the editors hold anything other than the profile's values.
    bool holdChanges() const;

    std::shared_ptr<ProfileEditField> const& username() const { return m_username; }
    std::shared_ptr<ProfileEditField> const& fullname() const { return m_fullname; }
    std::shared_ptr<ProfileEditField> const& location() const { return m_location; }
    std::shared_ptr<ProfileEditField> const& website() const { return m_website; }
    std::shared_ptr<platform::TextView> const& aboutMe() const { return m_aboutMe; }
    std::shared_ptr<platform::Switch> const& privateAccount() const { return m_privateAccount; }

private:
    std::shared_ptr<ProfileEditField> addField(platform::TableViewCell& cell, int row, std::string const& text,
        std::weak_ptr<platform::TextFieldDelegate> const& delegate);
    void addAboutMe(platform::TableViewCell& cell, std::weak_ptr<platform::TextViewDelegate> const& delegate);
    void addPrivateAccountSwitch(platform::TableViewCell& cell);
    static std::string editorText(std::shared_ptr<ProfileEditField> const& field, std::string const& given);

    std::shared_ptr<User> m_user { std::make_shared<User>() };
    std::map<int, std::shared_ptr<platform::TableViewCell>> m_cells;
    std::shared_ptr<ProfileEditField> m_username;
    std::shared_ptr<ProfileEditField> m_fullname;
    std::shared_ptr<ProfileEditField> m_location;
    std::shared_ptr<ProfileEditField> m_website;
    std::shared_ptr<platform::TextView> m_aboutMe;
    std::shared_ptr<platform::Switch> m_privateAccount;
};
