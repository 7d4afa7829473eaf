#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class DataSource;
class DataSourceDelegate;
struct DataSourceRequest;
// The service's answer, which only the model reads (ServiceAnswer.h).
struct ServiceAnswer;

// What travels with a request to the reply router: which request it is, who
// asked, and what the answer needs that the service does not echo. The
// sender is held weakly: a screen that closed before its answer is gone at
// once, and its answer reaches nobody.
struct DataSourceRequestTag {
    // Where the answer goes: to the sender by the request's entry, to the
    // session's delegate for the account's own requests, or nowhere.
    enum class Route : std::uint8_t { Reply,
        Login,
        Signup,
        Ignore };

    Route route { Route::Reply };
    // The request's entry for Route::Reply; null for a request nobody lists,
    // whose answer is only shown.
    DataSourceRequest const* request { nullptr };
    std::weak_ptr<DataSourceDelegate> sender {};
    // A sign-in with the stored session rather than a typed password: its
    // refusal ends that session.
    bool tokenLogin { false };
    // The row of a list whose like was set, put back when the like fails.
    int row { 0 };
    int section { 0 };
    // The row of an upload being removed, and the address of the upload.
    int item { 0 };
    std::optional<std::string> removedImage {};
    std::string themeID {};
    // The name the profile editor sent, taken as the session's own once the
    // service accepted it.
    std::string newUsername {};
    // A save that must not land twice: what the service's lists know it by
    // (a new theme's title, a comment's text, a new account's name) and
    // where it goes (the theme or profile of a comment); empty for any other
    // request. When its answer never comes whole, the next same save asks
    // first whether this one landed.
    std::string savedText {};
    std::string savedOn {};
    // When such a save was sent, in Unix seconds.
    std::int64_t sentAt { 0 };
    // What a new builder theme or a builder upload holds (the document as
    // sent, the picture's bytes): when its answer is lost, it landed only
    // if the service holds this very content.
    std::string savedContent {};

    // The request's name, as the log and the tests know it.
    std::string_view name() const;
};

// One request a screen can make: the service's action for it, and what the
// reply router does with its answers. The action methods send by it and the
// router routes by it, so a screen's request is read and changed here and
// nowhere else.
struct DataSourceRequest {
    enum class Kind : std::uint8_t {
        MyThemes,
        MyThemesDelete,
        BrowseThemesFeatured,
        BrowseThemesPopular,
        BrowseThemesCategory,
        BrowseThemesSearch,
        BrowseCategoryList,
        FollowerList,
        UserThemes,
        ViewTheme,
        ViewProfile,
        ViewThemeComments,
        ViewProfileComments,
        ThemeJSON,
        SetLiked,
        SetLikedRow,
        PostThemeComment,
        PostProfileComment,
        SetFollowStatus,
        EditProfile,
        DownloadTheme,
        BuilderSchemes,
        BuilderIcons,
        BuilderPresets,
        BuilderUploads,
        BuilderImageUpload,
        BuilderDeleteUpload,
        BuilderSave,
        BuilderAppSync,
    };

    // A success: reads the answer and tells the sender what it read.
    // `sender` is never null when `answersSender` is set. False: the answer
    // holds none of what was asked for, and the sender hears `failure`
    // (without an alert: the answer was the service's, only not of use).
    using Success = bool (*)(DataSource&, DataSourceDelegate* sender, ServiceAnswer const& answer, DataSourceRequestTag const& tag);
    // An error answer (with the service's text), a failed connection (with
    // `offlineMessage`) or an answer that cannot be read, to the sender.
    using Failure = void (*)(DataSourceDelegate& sender, DataSourceRequestTag const& tag, std::string const& message);

    Kind kind {};
    std::string_view tag {};
    // The service's action; `otherAction` when the call asks the other way
    // round (unfollow, somebody else's profile).
    std::string_view action {};
    std::string_view otherAction {};
    Success success { nullptr };
    Failure failure { nullptr };
    // What the sender hears when the service itself refuses the request with
    // its message (a theme that does not exist): asking again would meet the
    // same answer. Null: `failure`, as for every other failure.
    Failure refusal { nullptr };
    // A success makes the sender the delegate, so that it hears of the next
    // sign-in made on its behalf; this happens even when nothing is delivered.
    bool repointsDelegate { false };
    // An error answer with the code "102" ends the session a second later
    // instead of being shown.
    bool signsOutWhenSessionEnds { true };
    // The sender still hears `failure` when the session ends.
    bool failsWhenSessionEnds { false };
    // What the sender hears instead when the session ends, for a sender
    // that waits for the next sign-in rather than failing.
    Failure sessionEnd { nullptr };
    bool alertsOnError { true };
    // A failed connection or an answer that cannot be read is shown in the
    // "Error" alert.
    bool alertsOnFailure { true };
    // What `failure` says when the service could not be reached; empty for
    // the usual connection text.
    std::string_view offlineMessage {};
    // False for answers told to nobody in particular.
    bool answersSender { true };
    // A member that every answer to this request carries; an answer without
    // it is not the one asked for and fails like an unreadable one.
    std::string_view requiredMember {};

    static DataSourceRequest const& of(Kind kind);
    static std::span<DataSourceRequest const> all();
    // The entry with this tag, else unlisted().
    static DataSourceRequest const& named(std::string_view tag);
    // Where the answers of a request nobody lists go: they are only shown
    // and never delivered.
    static DataSourceRequest const& unlisted();
};
