#pragma once

#include "DataSourceDelegate.h"
#include "ThemeApplier.h"
#include "ThemeFolders.h"
#include "TransferEvents.h"

#include "platform/net/DownloadQueueDelegate.h"
#include "platform/net/HttpProgressReceiver.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {
class DownloadQueue;
class HttpRequest;
}

// A queued job as those outside the queue read it.
struct TransferJob {
    std::string themeID;
    // The title shown: the theme's id when it came without one.
    std::string title;
    // Pushed from the desktop web site.
    bool pushed { false };
    // The folder of the installed copy that a reinstall replaces; empty for
    // a first install.
    std::string replaces;
};

// A job's record: what its theme is installed with, the service's JSON,
// which only TransferQueue.cpp reads.
struct TransferRecord;

// Hears the transfer queue's changes: the Transfers screen, or My Themes while
// it is shown.
class TransferQueueDelegate {
public:
    virtual ~TransferQueueDelegate() = default;
    virtual void updateProgress(double /*progress*/) { }
    virtual void reloadTransferList() { }
};

// The one queue through which every theme reaches the handset: it asks for a
// theme's download information, downloads its archive, has the installer
// make it a theme folder, has the applier apply it or offers to, and moves
// on, one job at a time. Each step is published through TransferEvents.
class TransferQueue final
    : public DataSourceDelegate,
      public platform::HttpProgressReceiver,
      public platform::DownloadQueueDelegate,
      public std::enable_shared_from_this<TransferQueue> {
public:
    static constexpr int kTransferErrorTag = 2500;
    static constexpr int kThemeInstalledTag = 48;
    // A theme's archive may come slowly on a poor line: its download ends
    // only after this many seconds without a byte, never for its pace or its
    // length.
    static constexpr double kDownloadSilenceLimit = 60;
    static constexpr char const* kWinterBoardPreferences = ThemeApplier::kWinterBoardPreferences;

    static TransferQueue& shared();
    static std::shared_ptr<TransferQueue> sharedPointer();
    // Test-only: cancels what runs and makes the next shared() a new queue.
    static void resetForTesting();

    TransferQueue();
    ~TransferQueue() override;

    // A theme id becomes a file name: only 1 to 64 letters, digits, "-" and "_".
    static bool isAcceptableThemeID(std::string const& themeID) { return ThemeFolders::isAcceptableThemeID(themeID); }
    // The folder name for a title: only the characters a folder may carry
    // here; "Untitled" when none is left.
    static std::string folderNameForTitle(std::string const& title);

    std::shared_ptr<TransferQueueDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TransferQueueDelegate> delegate) { m_delegate = std::move(delegate); }
    // The jobs, first the one under way.
    std::vector<TransferJob> transferList() const;
    // The jobs as the Transfers list shows them, first the one under way.
    std::size_t transferCount() const;
    // An empty one past the end: a list that shrank shows a blank row.
    Transfer transferAt(std::size_t index) const;
    double currentTransferProgress() const { return m_currentTransferProgress; }
    unsigned currentTransfer() const { return m_currentTransfer; }
    unsigned totalTransfers() const { return m_totalTransfers; }
    bool isWorking() const { return m_isWorking; }
    // The jobs wait for somebody to sign in: nothing is asked of the service
    // until then, and the next sign-in takes them up again.
    bool isWaitingForSignIn() const { return m_waitingForSignIn; }
    bool shouldUpdateInstalled() const { return m_shouldUpdateInstalled; }
    void setShouldUpdateInstalled(bool update) { m_shouldUpdateInstalled = update; }

    void transferThemeWithID(std::string const& themeID, std::string const& title, std::string const& thumbnail);
    // The push channel's way in: a theme pushed from the desktop web site,
    // applied once installed when `apply` is set.
    void transferPushedThemeWithID(std::string const& themeID, std::string const& title, std::string const& thumbnail, bool apply);
    void cancelTransferAtIndex(std::size_t index);

    // A pushed theme to apply is written down once installed, until it has
    // been applied, so that a kill in between does not lose the apply.
    static constexpr char const* kPendingAppliesKey = ThemeApplier::kPendingAppliesKey;
    // At launch: applies what a pushed install left waiting.
    void applyPendingPushedThemes() { ThemeApplier::applyPendingPushedThemes(); }
    // Makes the folder WinterBoard's first active theme and restarts the home
    // screen.
    ThemeApplier::Outcome applyWinterBoardTheme(std::string const& folderName) { return ThemeApplier::applyWinterBoardTheme(folderName); }

    // The service client's answers to the download-information request.
    void didGetDownloadInfo(DownloadInfo const& info, std::string const& themeID) override;
    void didFailGettingDownloadInfo(std::string const& themeID) override;
    void didFailGettingDownloadInfo(std::string const& themeID, std::string const& reason) override;
    // The service ended the session instead of answering: the job waits for
    // the sign-in that follows.
    void didLoseSessionGettingDownloadInfo(std::string const& themeID) override;
    // The active download's progress.
    void setProgress(double progress) override;
    void transferDownloadComplete(std::shared_ptr<platform::HttpRequest> const& request);
    void transferDownloadFailed(std::shared_ptr<platform::HttpRequest> const& request);
    void requestFinished(std::shared_ptr<platform::HttpRequest> const& request) override { transferDownloadComplete(request); }
    void requestFailed(std::shared_ptr<platform::HttpRequest> const& request) override { transferDownloadFailed(request); }

private:
    void beginFirstTransfer();
    void waitForSignIn();
    void signedIn();
    // The line over the status bar for the run under way: its count, or that
    // it waits for a sign-in.
    void showRunStatus(bool animated);
    void refreshDelegateTransfers();
    void transferQueueFinished();
    void jobLeftTheQueue();
    // Unpacks the archive into a new theme folder off the main loop (the
    // unzip tool may take its whole time limit over a hostile archive), then
    // moves it in or shows the transfer error.
    void installTheme(TransferRecord const& record, std::filesystem::path const& archive);
    void unpackFinished(std::uint64_t unpack, TransferRecord const& record, std::string const& base, std::filesystem::path const& staging,
        std::optional<std::filesystem::path> const& theme, bool outOfSpace);
    void finishInstall(TransferRecord const& record, std::string const& folderName);
    void showFolderError(std::string const& base);
    void offerOrApply(TransferRecord const& record, std::string const& folderName);
    // `reason` is the message's own sentence of why, which a shared alert
    // for many pushed themes repeats.
    void showTransferError(std::string const& message, std::string const& reason);
    // The first job failed: its title, then why.
    void failFirstJob(std::string const& reason);
    // The transfers' line over the status bar.
    void showStatus(std::string const& line, bool animated);
    void enqueue(std::string const& themeID, std::string const& title, std::string const& thumbnail, bool apply, bool pushed);
    // A pushed job that fails leaves the queue with its alert, so that the
    // pushes behind it go on; failures meanwhile wait for that alert and
    // then share one.
    void failPushedJob(std::string const& message, std::string const& reason);
    void showPushFailures(std::vector<TransferRecord> records, std::string const& message);
    void answerPushFailures(std::vector<TransferRecord> const& records, int index);
    void answerThemeInstalled(std::string const& folderName, int index);
    void answerTransferError(std::optional<std::string> const& themeID, int index);
    void showDownloadFailure(std::shared_ptr<platform::HttpRequest> const& request, std::string const& reason);
    void report(std::string const& themeID, TransferStatus status, double progress);
    void updateBadge();

    std::weak_ptr<TransferQueueDelegate> m_delegate;
    std::shared_ptr<ThemeApplier> m_applier;
    std::unique_ptr<platform::DownloadQueue> m_networkQueue;
    std::shared_ptr<platform::HttpRequest> m_activeDownload;
    std::vector<TransferRecord> m_transferList;
    std::set<std::string> m_untitled;
    unsigned m_currentTransfer { 0 };
    unsigned m_totalTransfers { 0 };
    double m_currentTransferProgress { 0 };
    bool m_isWorking { false };
    bool m_waitingForSignIn { false };
    // The unpacking under way for the first job, 0 for none; one that ends
    // after its job was cancelled is thrown away.
    std::uint64_t m_unpacking { 0 };
    std::uint64_t m_unpacks { 0 };
    bool m_shouldUpdateInstalled { true };
    // Whether the pushed themes that failed are being asked about; those that
    // fail meanwhile wait in m_pushFailuresWaiting.
    bool m_askingAboutPushFailures { false };
    std::vector<TransferRecord> m_pushFailuresWaiting;
};
