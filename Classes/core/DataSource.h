#pragma once

#include "AccountSession.h"
#include "DataSourceDelegate.h"
#include "DataSourceRequest.h"
#include "RequestSigner.h"
#include "ServiceClient.h"
#include "UploadPicture.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpProgressReceiver.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class HttpRequest;
}
enum class SignInReason;
struct ThemeEdits;
struct ApplicationLibrary;
// The installed themes' records, which the registry keeps as the metadata
// files' JSON (InstalledThemeRegistry.h, which only the model includes).
class InstalledThemeRegistry;
struct ScannedThemeFolder;

// Receives the avatar upload's answer directly; the reply router is not
// involved.
class UploadRequestDelegate {
public:
    virtual ~UploadRequestDelegate() = default;
    virtual void uploadRequestFinished(std::shared_ptr<platform::HttpRequest> const& /*request*/) { }
    virtual void uploadRequestFailed(std::shared_ptr<platform::HttpRequest> const& /*request*/) { }
};

// The one client of the theme service and the holder of the account session.
// Screens ask through its action methods, naming themselves as sender; each
// answer comes back to the sender through DataSourceDelegate, while the
// sender is still there. It puts together the session, the request signer,
// the service client, the request table and the installed-themes registry.
class DataSource : public std::enable_shared_from_this<DataSource> {
public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    static constexpr char const* kClientVersion = RequestSigner::kClientVersion;
    static constexpr char const* kThemesFolder = "/private/var/mobile/Library/SummerBoard/Themes";
    static constexpr char const* kMetadataFileName = "Quorvalent.plist";
    static constexpr char const* kConnectionFailedMessage = ServiceClient::kConnectionFailedMessage;
    // Posted after every sign-in the service accepted, so that a screen whose
    // request waited for it, or failed with the session, can ask again.
    static constexpr char const* kSignedInNotification = "QVAccount_SignedIn";
    // Posted when a comment of the signed-in user went up, with the
    // PostedComment, so that the pages that count comments count it.
    static constexpr char const* kPostedCommentNotification = "QVAccount_PostedComment";
    struct PostedComment {
        // One of the two: the theme commented on, or the user on whose wall.
        std::string themeID;
        std::string userID;
    };
    static constexpr char const* kUnreadableAnswerMessage = ServiceClient::kUnreadableAnswerMessage;

    static DataSource& sharedDataSource();
    static std::shared_ptr<DataSource> sharedPointer();
    // Test-only: the next sharedDataSource() is a new instance.
    static void resetForTesting();

    DataSource();
    ~DataSource();

    // --- Session ---
    std::shared_ptr<DataSourceDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<DataSourceDelegate> delegate) { m_delegate = std::move(delegate); }
    std::optional<std::string> const& successToken() const { return m_session.token(); }
    std::string const& userID() const { return m_session.userID(); }
    std::string const& userName() const { return m_session.userName(); }
    std::string const& userIcon() const { return m_session.userIcon(); }
    // The avatar's address, kept with the session, so that the next start
    // shows what the service holds.
    void setUserIcon(std::string icon) { m_session.setUserIcon(std::move(icon)); }
    bool isRetinaScreen() const { return m_isRetinaScreen; }
    void setIsRetinaScreen(bool retina) { m_isRetinaScreen = retina; }
    bool syncApps() const { return m_session.syncApps(); }
    void setSyncApps(bool on) { m_session.setSyncApps(on); }
    bool syncAppsAsked() const { return m_session.syncAppsAsked(); }
    void setSyncAppsAsked(bool asked) { m_session.setSyncAppsAsked(asked); }

    bool isLoggedIn() const { return m_session.isLoggedIn(); }
    // How many sign-ins the service has accepted so far, so that a screen
    // told of one, and then of the same one again, acts once.
    std::uint64_t signInCount() const { return m_signInCount; }
    // A sign-in request has been sent and not yet answered.
    bool isSigningIn() const { return m_session.isSigningIn(); }
    // This run has sent a sign-in or shown the sign-in screen: a run that
    // needs a session asks for one only when its first screen did not, so
    // that a sign-in that failed at once is not sent, and shown, twice.
    bool hasAskedForSignIn() const { return m_askedForSignIn; }
    bool isJailbroken() const { return true; }

    // Signs in with the stored session, or else shows the sign-in screen over
    // `sender`. Does nothing while a token is held or a sign-in is out.
    void loginFromSender(std::shared_ptr<DataSourceDelegate> const& sender);
    // Signs in again with the stored session when an earlier sign-in with it
    // got no answer (the app coming back to the front); never shows the
    // sign-in screen.
    void resumeStoredSession();
    bool hasStoredSession() const { return AccountSession::hasStoredSession(); }
    static std::string loginStoreSignature(std::string const& data, std::string const& key) { return AccountSession::loginStoreSignature(data, key); }
    // The value stored beside the session that shows it was stored by us.
    std::string verificationValue(std::string const& token, std::string const& userID, std::string const& userName) const
    {
        return AccountSession::verificationValue(token, userID, userName);
    }
    void signOut();

    static std::string deviceModel() { return AccountSession::deviceModel(); }
    static std::string deviceUniqueIdentifier() { return AccountSession::deviceUniqueIdentifier(); }
    std::string generateNonce() const { return m_signer.generateNonce(); }
    static std::string MD5Encode(std::string_view text);

    // A signed form request to the service, not started.
    std::shared_ptr<platform::HttpRequest> createRequest(Pairs const& pairs) const { return m_signer.createRequest(pairs); }
    // Starts a built request whose answer its own callbacks take.
    void start(std::shared_ptr<platform::HttpRequest> const& request) { m_client.start(request); }
    // The user name the service now holds.
    void adoptUserName(std::string const& name) { m_session.adoptUserName(name); }
    // Builds, signs and starts a request whose answer the reply router takes.
    void sendRequest(Pairs const& pairs, DataSourceRequestTag tag);
    // What a request sent by sendRequest() carries; null for any other.
    static DataSourceRequestTag const* requestTag(platform::HttpRequest const& request);

    bool loginWithUsername(std::string const& name, std::string const& password);
    bool loginWithUsername(std::string const& name, std::string const& password, std::optional<std::string> const& token);
    bool loginWithUser(std::string const& userID, std::string const& token);
    void signUpWithUsername(std::string const& name, std::string const& password, std::string const& email);
    void sendConnectedStatus(bool connected);

    // --- Actions: each answers whether its request was sent (false when it
    // started a sign-in instead, or did nothing). ---
    using Sender = std::shared_ptr<DataSourceDelegate>;
    bool getBrowseCategories(Sender const& sender);
    bool getBrowseFeatured(Sender const& sender, std::string const& page, std::string const& max);
    bool getBrowsePopular(Sender const& sender, std::string const& page, std::string const& max);
    bool getBrowseCategory(Sender const& sender, std::string const& categoryID, std::string const& page, std::string const& max);
    bool getBrowseSearch(Sender const& sender, std::string const& searchText, std::string const& page, std::string const& max);
    bool getMyThemes(Sender const& sender, std::string const& page, std::string const& max, int typeOfThemes);
    bool deleteTheme(std::string const& themeID, Sender const& sender);
    bool getThemesOfUser(std::string const& userID, std::string const& type, std::string const& page, std::string const& max, Sender const& sender);
    bool getThemeInfo(Sender const& sender, std::string const& themeID);
    bool setLiked(bool liked, std::string const& themeID, Sender const& sender);
    bool setLiked(bool liked, std::string const& themeID, Sender const& sender, int row, int section);
    bool getThemeJSON(Sender const& sender, std::string const& themeID);
    bool getThemeComments(Sender const& sender, std::string const& themeID, std::string const& page, std::string const& max);
    bool postThemeComment(std::string const& comment, std::string const& themeID, Sender const& sender);
    bool getMyProfile(Sender const& sender);
    bool getUserProfile(Sender const& sender, std::string const& userID);
    bool getFollowersOfUser(std::string const& userID, std::string const& type, std::string const& page, std::string const& max, Sender const& sender);
    bool getProfileComments(Sender const& sender, std::string const& userID, std::string const& page, std::string const& max);
    bool postProfileComment(std::string const& comment, std::string const& userID, Sender const& sender);
    bool setFollowing(bool follow, std::string const& userID, Sender const& sender);
    bool updateProfile(Sender const& sender, std::string const& username, std::string const& fullname, std::string const& aboutMe,
        std::string const& location, std::string const& website, bool privateAccount);
    // The upload's request, for the editor to cancel when it closes; null
    // when a sign-in started instead.
    std::shared_ptr<platform::HttpRequest> updateProfileIcon(Sender const& sender, platform::Image const& icon,
        std::weak_ptr<UploadRequestDelegate> delegate, std::weak_ptr<platform::HttpProgressReceiver> progressDelegate);
    // The account's avatar address as the service holds it now, read from
    // the account's own profile ("" for none): after an upload whose answer
    // was lost, an address other than the one before it is that upload's.
    // Nothing when the service could not be asked or did not answer it.
    // The look's request, for the caller to cancel and to know its answer by.
    using OwnIconAnswer = std::function<void(std::shared_ptr<platform::HttpRequest> const&, std::optional<std::string> const&)>;
    std::shared_ptr<platform::HttpRequest> lookUpOwnIcon(OwnIconAnswer answered);
    bool downloadTheme(std::string const& themeID, Sender const& sender);
    bool getBuilderSchemesList(Sender const& sender);
    bool getBuilderIconsForAppIdentifier(std::string const& appID, std::string const& page, std::string const& max, Sender const& sender);
    bool getBuilderIconsForBundleIdentifier(std::string const& bundleID, std::string const& page, std::string const& max, Sender const& sender);
    bool getBuilderPresets(std::string const& type, std::string const& page, std::string const& max, Sender const& sender);
    bool getBuilderUploads(std::string const& type, std::string const& page, std::string const& max, Sender const& sender);
    // `format` is the one the picture was picked in; it goes out in it, made
    // small enough for the service to take.
    bool uploadBuilderImage(platform::Image const& image, int type, Sender const& sender, platform::ImageFormat format = platform::ImageFormat::PNG);
    bool deleteBuilderImage(std::string const& imageURL, int type, int itemIndex, Sender const& sender);
    // The builder's documents (ServiceDocuments.h).
    bool saveThemeWithData(ThemeEdits const& theme, Sender const& sender);
    // The builder closed: a new theme whose answer was lost and could not be
    // settled is no longer the one a later save continues.
    void forgetUnsureBuilderSaves();
    // Finishes a new builder theme, or an edit, that an earlier run sent and
    // never heard the answer of (`themeData` as sent, `sentAt` when): a new
    // theme is sent again only when the service does not hold it already.
    void finishBuilderSave(std::string const& themeData, std::int64_t sentAt);
    bool syncAppData(ApplicationLibrary const& library);

    // --- Reply router: where every request sent by sendRequest() ends. ---
    void requestFinished(std::shared_ptr<platform::HttpRequest> const& request);
    void requestFailed(std::shared_ptr<platform::HttpRequest> const& request);
    // What the router does with each request type's answers, one entry a tag.
    static std::span<DataSourceRequest const> replyActions() { return DataSourceRequest::all(); }
    static DataSourceRequest const& replyAction(std::string_view tag) { return DataSourceRequest::named(tag); }

    // --- Installed themes (kept by the registry; these forward to it) ---
    InstalledThemeRegistry& installedThemes() { return *m_installedThemes; }
    // Scans the themes folder: answers the installed themes, read as any
    // list answer is, and rebuilds recognizedInstalledThemes. The records as
    // kept on disk are installedThemes().scan().
    std::vector<Theme> getInstalledThemes();
    // The same scan without the records, for who needs only the map.
    void refreshInstalledThemes();
    // The first scan, at launch: the themes folder is read on a worker thread
    // and taken in on the main loop, where the screen that waits for it hears
    // of it through didRecognizeNewThemes.
    void scanInstalledThemesInBackground();
    // The installed themes as the registry holds them, with no look at the
    // folder (see InstalledThemeRegistry::records): every one of them, since
    // the bound on a service's list answer is not for what the handset holds.
    std::shared_ptr<std::vector<Theme> const> installedThemeRecords() const;
    // Checks the themes folder on a worker thread against what the registry
    // holds (reading only the metadata files that changed) and takes the
    // reading in on the main loop; then calls `done` there with whether the
    // installed records changed. A check asked while one runs is made once
    // that one has ended (the folder may have changed since it read it);
    // those asked meanwhile share it, and when the running one changed the
    // records `done` hears of that first, with true, as it is taken in.
    void checkInstalledThemesInBackground(std::function<void(bool changed)> done);
    bool isCheckingInstalledThemes() const { return m_installedCheckRunning; }
    // Whether the installed themes have been scanned since the start.
    bool installedThemesKnown() const;
    void recognizeThemeAtPath(std::string const& path);
    std::map<std::string, std::string>& recognizedInstalledThemes();
    std::shared_ptr<DataSourceDelegate> themeRecognizeDelegate() const { return m_themeRecognizeDelegate.lock(); }
    void setThemeRecognizeDelegate(std::weak_ptr<DataSourceDelegate> delegate) { m_themeRecognizeDelegate = std::move(delegate); }
    // Deletes the folder of an installed theme and forgets it. Only a folder
    // directly inside the themes folder whose metadata names this id is ever
    // removed; answers false when there is none or it could not be deleted.
    bool removeInstalledTheme(std::string const& themeID);

    // --- Collaborators that the app and tests put in place ---
    // Starts a built request; the HTTP client by default, a recorder in tests.
    using Transport = ServiceClient::Transport;
    void setTransportForTesting(Transport transport) { m_client.setTransport(std::move(transport)); }

private:
    bool requireSignIn(Sender const& sender);
    // Sends the entry's request for `sender`, with the fields after the
    // action; `tag` carries what the answer needs besides.
    bool sendAction(DataSourceRequest::Kind kind, Sender const& sender, Pairs fields, DataSourceRequestTag tag = {});
    bool sendAction(DataSourceRequest::Kind kind, std::string_view action, Sender const& sender, Pairs fields, DataSourceRequestTag tag = {});
    // Sends the answer or failure to the reply router, then starts.
    void routeAndStart(std::shared_ptr<platform::HttpRequest> const& request, DataSourceRequestTag tag);
    void askForSignIn(std::shared_ptr<DataSourceDelegate> const& caller, SignInReason reason);
    void signOutLater();
    // The tabs start over a second after a sign-out, or at the next sign-in
    // when that comes first.
    void startTabsOverIfDue();
    void sendLogin(Pairs const& pairs, bool tokenLogin);
    // The sign-in's fields before the name and the password or token.
    static Pairs deviceLoginPairs();
    // The time a save is sent, in whole seconds since 1970: what a look
    // for it compares with the service's creation times.
    static std::int64_t sentAtNow();

    // Reply router steps.
    using FailureCause = ServiceClient::FailureCause;
    void routeError(DataSourceRequestTag const& tag, ServiceAnswer const& answer, DataSourceDelegate* sender);
    void routeSuccess(DataSourceRequestTag const& tag, ServiceAnswer const& answer, Sender const& sender);
    void routeLoginAnswer(ServiceAnswer const& answer, DataSourceRequestTag const& tag);
    // A request that ended without an answer the app can use: the service
    // was out of reach, or what came back was no answer of the service's.
    void routeFailure(DataSourceRequestTag const& tag, FailureCause cause);
    void routeAccountFailure(DataSourceRequestTag const& tag, FailureCause cause);

    // A save whose answer was lost may have landed all the same; the same
    // save asked again first looks for it in what the service holds.
    struct UnsureSave {
        DataSourceRequestTag::Route route { DataSourceRequestTag::Route::Reply };
        DataSourceRequest const* request { nullptr };
        std::string savedOn;
        std::string savedText;
        std::string content;
        // When it was first sent, in the service's seconds.
        std::int64_t sentAt { 0 };
        // A sign-up's password, to sign in with and see.
        std::string password;
        // Who sent it: a builder's next save continues only its own.
        std::weak_ptr<DataSourceDelegate> sender {};
    };
    void noteUnsureSave(DataSourceRequestTag const& tag);
    // Takes out the unsure save that matches; nothing when there is none.
    std::optional<UnsureSave> takeUnsureSave(DataSourceRequestTag const& tag);
    // Sends the save unless the service shows that it holds it already, in
    // which case the sender hears of it as if its answer had come.
    void sendSaveUnlessLanded(UnsureSave unsure, Pairs const& pairs, DataSourceRequestTag tag);
    void sendSaveIfNew(Pairs const& pairs, DataSourceRequestTag tag);
    // What the look showed: `answer` is the service's answer to it (null
    // JSON when what came was no answer of the service's), null when it got
    // none.
    void settleUnsureSave(UnsureSave const& unsure, Pairs const& pairs, DataSourceRequestTag tag, ServiceAnswer const* answer);

    // Saves that hold content (a new builder theme, an upload), whose answer
    // was lost: settled at once by what the service holds, before the
    // sender hears anything.
    enum class Landing { Landed,
        Absent,
        Unknown };
    using LandingHeard = std::function<void(Landing, std::string const& where)>;
    void routeLostAnswer(DataSourceRequestTag const& tag, FailureCause cause);
    // Looks whether the service holds what `unsure` holds; `where` is the
    // theme's id or the upload's address.
    void lookForContent(UnsureSave const& unsure, LandingHeard heard);
    void lookForTheme(UnsureSave const& unsure, LandingHeard heard);
    void lookForUpload(UnsureSave const& unsure, LandingHeard heard);
    // One place the save may have landed, and the request that reads it.
    struct Candidate {
        std::string where;
        std::shared_ptr<platform::HttpRequest> request;
    };
    // Whether a candidate's answer holds the content; nothing when the
    // answer tells nothing.
    using Holds = std::function<std::optional<bool>(platform::HttpRequest const&)>;
    // The places a look's answer shows where the save may be; nothing when
    // the answer shows no list.
    using CandidatesOf = std::function<std::optional<std::vector<Candidate>>(DataSource&, ServiceAnswer const&)>;
    // Asks `look`, then looks in each place its answer shows in turn.
    void lookIn(Pairs const& look, CandidatesOf candidatesOf, Holds holds, LandingHeard heard);
    void checkCandidates(std::vector<Candidate> candidates, std::size_t next, Holds holds, LandingHeard heard);
    // Sends a content save, first settling an unsure one it continues.
    void sendContentSave(DataSourceRequestTag tag, std::function<void(DataSourceRequestTag)> send);
    void sendAsEditOf(std::string const& themeID, UnsureSave const& earlier, DataSourceRequestTag const& tag);
    void answerAsLanded(DataSourceRequestTag const& tag, std::string const& where);
    void forgetUnsureSave(UnsureSave const& unsure);
    void forgetUnsureBuilderSavesOf(std::weak_ptr<DataSourceDelegate> const& sender);
    void reportMaybeLanded(DataSourceRequestTag const& tag);

    std::weak_ptr<DataSourceDelegate> m_delegate;
    std::vector<UnsureSave> m_unsureSaves;
    // The password of the sign-up under way, kept in memory only, for the
    // sign-in that shows whether a sign-up whose answer was lost made the
    // account.
    std::string m_signUpPassword;
    AccountSession m_session;
    std::uint64_t m_signInCount { 0 };
    // The tabs' start-over a sign-out has scheduled, while it waits.
    platform::TimerHandle m_tabsStartOver { 0 };
    bool m_askedForSignIn { false };
    RequestSigner m_signer { m_session };
    ServiceClient m_client { m_signer };
    std::unique_ptr<InstalledThemeRegistry> m_installedThemes;
    // Who waits for the check of the themes folder under way, if one is,
    // and who for the one to be made after it.
    std::vector<std::function<void(bool)>> m_installedCheckWaiters;
    std::vector<std::function<void(bool)>> m_nextInstalledCheckWaiters;
    bool m_installedCheckRunning { false };
    bool m_installedCheckAgain { false };
    // Posts the check marked as running to the worker.
    void startInstalledCheck();
    void tookInInstalledCheck(std::vector<ScannedThemeFolder> scanned, std::uint64_t changesThen);
    std::weak_ptr<DataSourceDelegate> m_themeRecognizeDelegate;
    bool m_isRetinaScreen { false };
    // The builder save an earlier run left has been taken up.
    bool m_finishingBuilderSave { false };
};
