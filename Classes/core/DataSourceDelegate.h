#pragma once

#include "platform/foundation/Json.h"

#include <optional>
#include <string>

// The answers of the theme service, as the screens hear them. Every callback
// is optional: a screen overrides the ones it cares about, and a callback it
// does not override reaches nobody.
class DataSourceDelegate {
public:
    virtual ~DataSourceDelegate() = default;

    using Json = platform::Json;

    virtual void didGetLoginResponse(bool /*success*/, std::optional<std::string> const& /*message*/) { }
    virtual void didGetSignUpResponse(bool /*success*/, std::optional<std::string> const& /*message*/) { }
    virtual void didGetMyThemes(Json const& /*answer*/) { }
    virtual void didGetBrowseFeatured(Json const& /*answer*/) { }
    virtual void didGetBrowsePopular(Json const& /*answer*/) { }
    virtual void didGetBrowseSearch(Json const& /*answer*/) { }
    virtual void didGetBrowseCategory(Json const& /*answer*/) { }
    virtual void didGetBrowseCategories(Json const& /*answer*/) { }
    // Home's lists: a page that never came, or came unreadable.
    virtual void didFailGettingBrowseFeatured() { }
    virtual void didFailGettingBrowsePopular() { }
    virtual void didFailGettingBrowseCategories() { }
    // A category's or a search's page that never came, or came unreadable.
    virtual void didFailGettingThemeList() { }
    virtual void didGetThemeInfo(Json const& /*answer*/) { }
    virtual void didFailGettingThemeInfo() { }
    // The service answered that it has no such theme to show, in `message`.
    virtual void didGetThemeInfoRefusal(std::string const& /*message*/) { }
    virtual void didGetThemeComments(Json const& /*result*/) { }
    // A theme's or a profile's comments that never came.
    virtual void didFailGettingComments() { }
    virtual void didGetProfileInfo(Json const& /*answer*/) { }
    virtual void didFailGettingProfileInfo() { }
    virtual void didGetProfileComments(Json const& /*result*/) { }
    virtual void didGetThemeJSON(Json const& /*data*/) { }
    virtual void didFailGettingThemeJSON(std::string const& /*message*/) { }
    virtual void didFailSettingLike() { }
    virtual void didFailSettingLike(int /*row*/, int /*section*/) { }
    virtual void didFinishSettingLike() { }
    virtual void didRecognizeNewThemes() { }
    virtual void didPostComment(std::string const& /*commentID*/) { }
    virtual void didFailPostingComment() { }
    virtual void didFailSettingFollow() { }
    virtual void didFinishSettingFollow() { }
    virtual void didGetFollowers(Json const& /*answer*/) { }
    virtual void didFailGettingFollowers() { }
    virtual void didGetUserThemes(Json const& /*answer*/) { }
    virtual void didFinishSavingProfile() { }
    virtual void didGetDownloadInfo(Json const& /*answer*/, std::string const& /*themeID*/) { }
    virtual void didFailGettingDownloadInfo(std::string const& /*themeID*/) { }
    // The same with the service's own reason, when it gave one.
    virtual void didFailGettingDownloadInfo(std::string const& themeID, std::string const& /*reason*/) { didFailGettingDownloadInfo(themeID); }
    virtual void didGetBuilderSchemes(Json const& /*result*/) { }
    virtual void didFailGettingBuilderSchemes(std::string const& /*message*/) { }
    virtual void didGetBuilderPresets(Json const& /*answer*/) { }
    virtual void didFailGettingBuilderPresets() { }
    virtual void didGetBuilderUploads(Json const& /*answer*/) { }
    virtual void didFailGettingBuilderUploads() { }
    virtual void didUploadBuilderImage(std::string const& /*imageURL*/) { }
    virtual void didFailUploadingBuilderImage() { }
    virtual void didDeleteBuilderImage(int /*item*/) { }
    // The same with the address of the upload that was removed, which the
    // request keeps: the row it was sent with may have moved since.
    virtual void didDeleteBuilderImage(int item, std::string const& /*imageURL*/) { didDeleteBuilderImage(item); }
    virtual void didSaveThemeWithID(std::string const& /*themeID*/) { }
    virtual void didFailSavingTheme() { }
};
