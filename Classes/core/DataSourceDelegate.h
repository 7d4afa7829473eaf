#pragma once

#include "Classes/core/Records.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Answers passed on as the service wrote them (ServiceDocuments.h).
struct PublishedTheme;
struct BuilderSchemes;
struct DownloadInfo;

// The answers of the theme service, as the screens hear them: each answer is
// read into records by its request's entry (DataSourceRequest.cpp) before it
// arrives here, and an answer that holds none of what was asked for arrives
// as the request's failure. Every callback is optional: a screen overrides
// the ones it cares about, and a callback it does not override reaches
// nobody.
class DataSourceDelegate {
public:
    virtual ~DataSourceDelegate() = default;

    virtual void didGetLoginResponse(bool /*success*/, std::optional<std::string> const& /*message*/) { }
    virtual void didGetSignUpResponse(bool /*success*/, std::optional<std::string> const& /*message*/) { }
    virtual void didGetMyThemes(ThemeLists const& /*lists*/) { }
    virtual void didGetBrowseFeatured(FeaturedThemes const& /*featured*/) { }
    virtual void didGetBrowsePopular(Page<Theme> const& /*page*/) { }
    virtual void didGetBrowseSearch(Page<Theme> const& /*page*/) { }
    virtual void didGetBrowseCategory(Page<Theme> const& /*page*/) { }
    virtual void didGetBrowseCategories(std::vector<Category> const& /*categories*/) { }
    // Home's lists: a page that never came, or came unreadable.
    virtual void didFailGettingBrowseFeatured() { }
    virtual void didFailGettingBrowsePopular() { }
    virtual void didFailGettingBrowseCategories() { }
    // A category's or a search's page that never came, or came unreadable.
    virtual void didFailGettingThemeList() { }
    virtual void didGetThemeInfo(Theme const& /*theme*/) { }
    virtual void didFailGettingThemeInfo() { }
    // The service answered that it has no such theme to show, in `message`.
    virtual void didGetThemeInfoRefusal(std::string const& /*message*/) { }
    virtual void didGetThemeComments(Page<Comment> const& /*page*/) { }
    // A theme's or a profile's comments that never came.
    virtual void didFailGettingComments() { }
    virtual void didGetProfileInfo(User const& /*user*/) { }
    virtual void didFailGettingProfileInfo() { }
    virtual void didGetProfileComments(Page<Comment> const& /*page*/) { }
    virtual void didGetThemeJSON(PublishedTheme const& /*theme*/) { }
    virtual void didFailGettingThemeJSON(std::string const& /*message*/) { }
    virtual void didFailSettingLike() { }
    virtual void didFailSettingLike(int /*row*/, int /*section*/) { }
    virtual void didFinishSettingLike() { }
    virtual void didRecognizeNewThemes() { }
    virtual void didPostComment(std::string const& /*commentID*/) { }
    virtual void didFailPostingComment() { }
    virtual void didFailSettingFollow() { }
    virtual void didFinishSettingFollow() { }
    virtual void didGetFollowers(Page<User> const& /*page*/) { }
    virtual void didFailGettingFollowers() { }
    virtual void didGetUserThemes(ThemeLists const& /*lists*/) { }
    virtual void didFinishSavingProfile() { }
    virtual void didGetDownloadInfo(DownloadInfo const& /*info*/, std::string const& /*themeID*/) { }
    virtual void didFailGettingDownloadInfo(std::string const& /*themeID*/) { }
    // The same with the service's own reason, when it gave one.
    virtual void didFailGettingDownloadInfo(std::string const& themeID, std::string const& /*reason*/) { didFailGettingDownloadInfo(themeID); }
    // The service ended the session instead of answering; the sign-out
    // follows.
    virtual void didLoseSessionGettingDownloadInfo(std::string const& /*themeID*/) { }
    virtual void didGetBuilderSchemes(BuilderSchemes const& /*schemes*/) { }
    virtual void didFailGettingBuilderSchemes(std::string const& /*message*/) { }
    virtual void didGetBuilderPresets(Page<BuilderPicture> const& /*page*/) { }
    virtual void didFailGettingBuilderPresets() { }
    virtual void didGetBuilderUploads(Page<BuilderPicture> const& /*page*/) { }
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

// The sender a screen (or a cell) names when it asks the data source: the
// object itself, as the delegate its answers reach. The request holds it
// weakly, so naming it keeps nothing alive.
template <typename Object>
std::shared_ptr<DataSourceDelegate> asSender(Object& object)
{
    return std::dynamic_pointer_cast<DataSourceDelegate>(object.shared_from_this());
}
