/*
 * Builds the editor's field-section cells once per row and caches them, keeping the editors they
 * hold. edits reads the current values back, using the profile's own values for rows never shown,
 * and holdChanges compares those values with the profile. Tags tie each text field to its row, so
 * lengthLimitForTag can pick the field's limit.
 */
#include "ProfileEditFields.h"

#include "platform/graphics/ImageRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

using namespace platform;

namespace {

Color const kFieldBackground = Color::rgb(30.0 / 255, 31.0 / 255, 32.0 / 255);

// Stretched with caps of 6 at each edge; null when the picture is missing.
std::shared_ptr<Image> grayField()
{
    auto image = ImageRegistry::shared().named("profileGrayField.png");
    return image ? image->stretchable(6, 6) : nullptr;
}

}

double ProfileEditFields::rowHeight(int row)
{
    // About Me is 95, Private Account 50, odd separator rows 2, and the other field rows 70. For
    // example, row 3 is 2 and row 6 is 70.
    switch (row) {
    case kAboutMeRow:
        return 95;
    case kPrivateAccountRow:
        return 50;
    default:
        return row % 2 == 1 ? 2 : 70;
    }
}

std::shared_ptr<TableViewCell> ProfileEditFields::rowCell(double height, GroupedRowPictures::Position position, bool selectable)
{
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "");
    cell->setClipsToBounds(true);
    cell->setOpaque(false);
    cell->setBackgroundColor(Color::clear());
    Rect const frame { 0, 0, Screen::bounds().width(), height };
    // The background holders are sized to the full row, so the grouped pictures match rowHeight.
    GroupedRowPictures::addBackgroundHolders(*cell, frame.size);
    GroupedRowPictures::show(*cell, position, frame, selectable);
    return cell;
}

std::shared_ptr<TableViewCell> ProfileEditFields::cell(int row, std::weak_ptr<TextFieldDelegate> const& fields,
    std::weak_ptr<TextViewDelegate> const& text)
{
    // Built once per row, so editors and their typed text survive a reload.
    if (auto found = m_cells.find(row); found != m_cells.end())
        return found->second;
    using Position = GroupedRowPictures::Position;
    // Row 0 gets the top picture, Private Account the bottom, and the rest the middle one.
    Position const position = row == 0 ? Position::Top : row == kPrivateAccountRow ? Position::Bottom
                                                                                   : Position::Middle;
    auto cell = rowCell(rowHeight(row), position, false);
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);

    // Indexed by row, so it needs an entry for every row up to kPrivateAccountRow; the empty odd
    // entries stand for separator rows.
    static constexpr char const* kCaptions[] = { "Username", "", "Full Name", "", "About Me", "", "Location", "", "Website", "", "Private Account" };
    double const captionY = row == 0 ? 7 : row == kPrivateAccountRow ? 10
                                                                     : 5;
    auto title = std::make_shared<Label>(Rect { 19, captionY, 130, 20 });
    title->setText(kCaptions[row]);
    title->setFont(Font::boldSystem(14));
    title->setTextColor(Color::gray());
    title->setShadowColor(Color::black());
    title->setShadowOffset({ 0, 1 });
    title->setBackgroundColor(kFieldBackground);
    cell->contentView()->addSubview(title);

    switch (row) {
    case kUsernameRow:
        m_username = addField(*cell, row, m_user->username, fields);
        break;
    case kFullNameRow:
        m_fullname = addField(*cell, row, m_user->fullName, fields);
        break;
    case kAboutMeRow:
        addAboutMe(*cell, text);
        break;
    case kLocationRow:
        m_location = addField(*cell, row, m_user->location, fields);
        break;
    case kWebsiteRow:
        m_website = addField(*cell, row, m_user->website, fields);
        break;
    case kPrivateAccountRow:
        addPrivateAccountSwitch(*cell);
        break;
    default:
        break;
    }
    m_cells[row] = cell;
    return cell;
}

std::shared_ptr<ProfileEditField> ProfileEditFields::addField(TableViewCell& cell, int row, std::string const& text,
    std::weak_ptr<TextFieldDelegate> const& delegate)
{
    auto field = std::make_shared<ProfileEditField>(Rect { 17, row == 0 ? 30.0 : 28.0, 286, 33 });
    // The tag is row + 1, so it is never zero; ProfileEdit and lengthLimitForTag subtract the 1.
    field->setTag(row + 1);
    field->setReturnKeyType(ReturnKeyType::Done);
    field->setBorderStyle(TextBorderStyle::None);
    field->setBackgroundColor(kFieldBackground);
    field->setBackground(grayField());
    field->setText(text);
    field->setDelegate(delegate);
    cell.contentView()->addSubview(field);
    return field;
}

void ProfileEditFields::addAboutMe(TableViewCell& cell, std::weak_ptr<TextViewDelegate> const& delegate)
{
    auto box = std::make_shared<ImageView>(Rect { 17, 28, 286, 58 });
    box->setImage(grayField());
    cell.contentView()->addSubview(box);
    m_aboutMe = std::make_shared<TextView>(Rect { 17, 32, 286, 50 });
    m_aboutMe->setBackgroundColor(Color::clear());
    m_aboutMe->setText(m_user->bio);
    m_aboutMe->setDelegate(delegate);
    cell.contentView()->addSubview(m_aboutMe);
}

void ProfileEditFields::addPrivateAccountSwitch(TableViewCell& cell)
{
    m_privateAccount = std::make_shared<Switch>(Rect { 225, 8, 50, 20 });
    m_privateAccount->setOn(m_user->privateAccount);
    cell.contentView()->addSubview(m_privateAccount);
}

std::size_t ProfileEditFields::lengthLimitForTag(int tag)
{
    // Tags for Location and Website map to their own limits; Username, Full Name and any other tag
    // share kNameLimit.
    switch (tag - 1) {
    case kLocationRow:
        return kLocationLimit;
    case kWebsiteRow:
        return kWebsiteLimit;
    default:
        return kNameLimit;
    }
}

PendingProfileSave::Edits ProfileEditFields::edits() const
{
    // A field whose row was never shown sends the profile's value unchanged.
    PendingProfileSave::Edits edits;
    edits.username = editorText(m_username, m_user->username);
    edits.fullname = editorText(m_fullname, m_user->fullName);
    edits.aboutMe = m_aboutMe ? m_aboutMe->text() : m_user->bio;
    edits.location = editorText(m_location, m_user->location);
    edits.website = editorText(m_website, m_user->website);
    edits.privateAccount = m_privateAccount ? m_privateAccount->isOn() : m_user->privateAccount;
    return edits;
}

bool ProfileEditFields::holdChanges() const
{
    // Rows never shown read back the profile's own values, so they never count as changed.
    auto const now = edits();
    return now.username != m_user->username || now.fullname != m_user->fullName || now.aboutMe != m_user->bio || now.location != m_user->location
        || now.website != m_user->website || now.privateAccount != m_user->privateAccount;
}

std::string ProfileEditFields::editorText(std::shared_ptr<ProfileEditField> const& field, std::string const& given)
{
    return field ? field->text() : given;
}
