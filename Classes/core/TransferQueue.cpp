/*
 * Runs theme transfers one job at a time from the front of m_transferList. enqueue appends a JSON
 * record; beginFirstTransfer asks DataSource for download information or waits for a sign-in;
 * didGetDownloadInfo starts the archive download; installTheme unpacks it on a worker queue; and
 * unpackFinished hands the result to ThemeInstaller before finishInstall pops the job and starts
 * the next. Every callback first checks that its theme id still matches the front record, because
 * only that job is acted on. A failed pushed job leaves the queue, and such failures are gathered
 * into shared alerts. Any other failure keeps its job first behind a Retry/Cancel alert.
 */
#include "TransferQueue.h"
#include "ServiceDocuments.h"
#include "RecordReading.h"

#include "DataSource.h"
#include "InstalledThemeRegistry.h"
#include "Prompts.h"
#include "ThemeInstaller.h"
#include "TransferIndicator.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/DisplayText.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OutOfSpace.h"
#include "platform/foundation/SharedSlot.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WorkQueue.h"
#include "platform/net/DownloadQueue.h"
#include "platform/net/HttpRequest.h"

#include <algorithm>

using platform::HttpRequest;
using platform::Json;

// The raw record, with keys such as id, title, thumb, apply, pushed and replaces; a failed pushed
// job also gets failure and reason.
struct TransferRecord {
    Json fields;
};

namespace {

// folderNameForTitle keeps only the characters in this set. Any other character is dropped,
// including every byte of a non-ASCII letter.
constexpr std::string_view kFolderCharacters = " abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890!@#$%^&*()-_+=[]|,{}:?";
constexpr char const* kTransferFailedHeadline = "An error occurred when transferring this theme.";
constexpr char const* kUnpackFailedReason = "The archive could not be unpacked.";
constexpr char const* kOfflineReason = "Please be sure you're connected to the Internet, or try again later.";
constexpr char const* kWaitingForSignInStatus = "Transfers Waiting for Sign-In";

std::string text(Json const& record, std::string_view key)
{
    return platform::jsonTextOr(record, key);
}

std::string text(TransferRecord const& record, std::string_view key)
{
    return text(record.fields, key);
}

// A theme's title within an alert's sentence: a title from outside can be
// of any length, and the sentence around it must still be read.
constexpr std::size_t kLongestTitleInAlert = 100;
std::string alertTitle(TransferRecord const& record)
{
    return platform::shownTextWithEllipsis(text(record, "title"), kLongestTitleInAlert);
}

// The first three titles, then how many more.
std::string namedTitles(std::vector<TransferRecord const*> const& records)
{
    // With five records A to E this gives "A, B, C and 2 more".
    constexpr std::size_t kNamed = 3;
    std::string names;
    for (std::size_t i = 0; i < records.size() && i < kNamed; ++i)
        names += (i ? ", " : "") + alertTitle(*records[i]);
    if (records.size() > kNamed)
        names += " and " + std::to_string(records.size() - kNamed) + " more";
    return names;
}

// Why the pushed themes of one alert failed: the reason they share, or each
// reason after the themes it stopped. A theme the service does not have is
// never blamed on the line.
std::string groupedReasons(std::vector<TransferRecord> const& failed)
{
    constexpr std::size_t kReasonsSaid = 3;
    std::vector<std::string> reasons;
    // Distinct reasons are collected in the order first seen; an empty reason counts as one of
    // them.
    for (auto const& record : failed) {
        if (auto reason = text(record, "reason"); std::find(reasons.begin(), reasons.end(), reason) == reasons.end())
            reasons.push_back(std::move(reason));
    }
    // When all share one reason, only that reason is given, or nothing when it is empty.
    if (reasons.size() == 1)
        return reasons.front().empty() ? std::string() : "\n\n" + reasons.front();
    std::string said;
    // With reasons R1 for A and C, and R2 for B, this builds "\n\nA, C: R1\n\nB: R2".
    for (std::size_t i = 0; i < reasons.size() && i < kReasonsSaid; ++i) {
        std::vector<TransferRecord const*> stopped;
        for (auto const& record : failed) {
            if (text(record, "reason") == reasons[i])
                stopped.push_back(&record);
        }
        said += "\n\n" + namedTitles(stopped) + ": " + reasons[i];
    }
    // With five distinct reasons, three are spelled out and "The others failed for 2 other
    // reasons." follows.
    if (reasons.size() > kReasonsSaid)
        said += "\n\nThe others failed for " + std::to_string(reasons.size() - kReasonsSaid) + " other reasons.";
    return said;
}

std::string countText(unsigned current, unsigned total)
{
    // For example, (2, 5) gives "Installing Themes... 2 of 5".
    return "Installing Themes... " + std::to_string(current) + " of " + std::to_string(total);
}

}

TransferQueue& TransferQueue::shared()
{
    return *sharedPointer();
}

std::shared_ptr<TransferQueue> TransferQueue::sharedPointer()
{
    auto& slot = platform::SharedSlot<TransferQueue>::held();
    // The queue is created on first use. Its network-queue delegate is set only after creation,
    // because the queue must already be held by a shared_ptr to be handed out.
    if (!slot) {
        slot = std::make_shared<TransferQueue>();
        platform::SharedSlot<TransferQueue>::enterReset();
        slot->m_networkQueue->setDelegate(slot);
        std::weak_ptr<TransferQueue> weakQueue = slot;
        // The observer holds the queue weakly, so the notification never keeps it alive; a sign-in
        // takes up jobs that were waiting for one.
        platform::NotificationCenter::shared().addObserver(weakQueue, DataSource::kSignedInNotification, [weakQueue](platform::Notification const&) {
            if (auto queue = weakQueue.lock())
                queue->signedIn();
        });
    }
    return slot;
}

void TransferQueue::resetForTesting()
{
    platform::SharedSlot<TransferQueue>::reset();
}

TransferQueue::TransferQueue()
    : m_applier(std::make_shared<ThemeApplier>())
    , m_networkQueue(std::make_unique<platform::DownloadQueue>())
{
}

TransferQueue::~TransferQueue()
{
    // Every request still in the network queue is cancelled as the queue goes.
    m_networkQueue->cancelAll();
}

std::string TransferQueue::folderNameForTitle(std::string const& title)
{
    std::string name;
    // For example, "Café/Blue!" becomes "CafBlue!", and a title made only of non-ASCII letters
    // becomes "Untitled".
    for (char c : title) {
        if (kFolderCharacters.find(c) != std::string_view::npos)
            name.push_back(c);
    }
    return name.empty() ? "Untitled" : name;
}

// --- Queuing ---

void TransferQueue::transferThemeWithID(std::string const& themeID, std::string const& title, std::string const& thumbnail)
{
    enqueue(themeID, title, thumbnail, false, false);
}

void TransferQueue::transferPushedThemeWithID(std::string const& themeID, std::string const& title, std::string const& thumbnail, bool apply)
{
    enqueue(themeID, title, thumbnail, apply, true);
}

void TransferQueue::enqueue(std::string const& themeID, std::string const& title, std::string const& thumbnail, bool apply, bool pushed)
{
    // An id that fails the check is logged and never queued.
    if (!isAcceptableThemeID(themeID)) {
        platform::logLine("Refused to queue a theme with the id \"" + themeID + "\"");
        return;
    }
    // A theme already in the list is not queued again; the new title, thumbnail and apply flag are
    // ignored.
    for (auto const& record : m_transferList) {
        if (text(record, "id") == themeID)
            return;
    }

    // The id is shown as the title, but m_untitled makes installTheme name the folder "Untitled".
    if (title.empty())
        m_untitled.insert(themeID);
    Json record = Json::object();
    record["id"] = themeID;
    record["title"] = title.empty() ? themeID : title;
    record["thumb"] = thumbnail;
    // Only "1" is read as apply.
    record["apply"] = apply ? "1" : "2";
    if (pushed)
        record["pushed"] = "1";
    // A reinstall keeps the installed copy until the new one is whole, so a
    // cancelled, failed or interrupted reinstall leaves the theme as it was.
    // The installed list is kept up to date by every install and removal, so
    // the folder is not scanned again here.
    auto& installedThemes = DataSource::sharedDataSource().installedThemes();
    installedThemes.scanIfNeverScanned();
    // The folder of the recognized installed copy is stored, so the job shows as a reinstall.
    if (auto installed = installedThemes.recognized().find(themeID); installed != installedThemes.recognized().end())
        record["replaces"] = installed->second;
    m_transferList.push_back(TransferRecord { std::move(record) });
    // Counts every job of the current run, finished ones included, until transferQueueFinished
    // zeroes it.
    ++m_totalTransfers;

    updateBadge();
    refreshDelegateTransfers();
    // An idle queue starts at once; a busy one leaves the new job behind the front one.
    if (!m_isWorking) {
        beginFirstTransfer();
        return;
    }
    // The run grew: the count on show takes in the new job at once.
    if (!m_transferList.empty() && m_transferList.size() > 1)
        showRunStatus(false);
}

void TransferQueue::beginFirstTransfer()
{
    if (m_transferList.empty())
        return;
    m_isWorking = true;
    // A new run starts its count at 1. A retry or a restart after sign-in keeps the count, and
    // only jobLeftTheQueue moves it on.
    if (m_currentTransfer == 0)
        m_currentTransfer = 1;
    auto const themeID = text(m_transferList.front(), "id");

    auto& source = DataSource::sharedDataSource();
    // Without a success token nothing is asked of the service.
    if (!source.successToken()) {
        waitForSignIn();
        // A session kept from before signs in by itself; otherwise the
        // sign-in form, which a sign-out or an ended session puts up, is the
        // way on.
        source.resumeStoredSession();
        return;
    }
    // Leaving the waiting state reloads the delegate's list, so the rows stop saying they wait.
    if (m_waitingForSignIn) {
        m_waitingForSignIn = false;
        refreshDelegateTransfers();
    }

    report(themeID, TransferStatus::Downloading, 0.0);
    showRunStatus(true);
    m_currentTransferProgress = 0;
    // The queue passes itself as the DataSourceDelegate; the answer comes back through
    // didGetDownloadInfo or one of the failure callbacks.
    source.downloadTheme(themeID, sharedPointer());
}

// Nothing is asked of the service without a session, and no alert stands in
// the way of the sign-in form: the jobs stay queued, their rows and the
// status bar say what they wait for, and the next sign-in takes them up.
void TransferQueue::waitForSignIn()
{
    m_currentTransferProgress = 0;
    // The list is reloaded only when the waiting state changes, not on every repeated wait.
    if (!m_waitingForSignIn) {
        m_waitingForSignIn = true;
        refreshDelegateTransfers();
    }
    showRunStatus(true);
}

void TransferQueue::signedIn()
{
    // A sign-in does nothing while no job waits for one, for example during a download, or when
    // the list is empty.
    if (!m_waitingForSignIn || m_transferList.empty())
        return;
    beginFirstTransfer();
}

void TransferQueue::showRunStatus(bool animated)
{
    showStatus(m_waitingForSignIn ? std::string(kWaitingForSignInStatus) : countText(m_currentTransfer, m_totalTransfers), animated);
}

void TransferQueue::refreshDelegateTransfers()
{
    if (auto receiver = delegate())
        receiver->reloadTransferList();
}

void TransferQueue::transferQueueFinished()
{
    // Ends the run: every counter and flag goes back to its idle value.
    m_isWorking = false;
    m_waitingForSignIn = false;
    m_totalTransfers = 0;
    m_currentTransfer = 0;
    m_currentTransferProgress = 0;
}

// The list lost a job: the run ends with it, or the count moves on.
void TransferQueue::jobLeftTheQueue()
{
    // In a run of three jobs, the first one leaving moves the count from 1 to 2. When the last one
    // leaves, the run is reset instead, a finished prompt shows, and the Transfers tab blinks.
    if (!m_transferList.empty()) {
        ++m_currentTransfer;
        return;
    }
    transferQueueFinished();
    if (auto prompts = Prompts::current())
        prompts->showTransfersFinished("All Transfers Finished", 2.0, true);
    if (auto indicator = TransferIndicator::current())
        indicator->flashTransfers();
}

void TransferQueue::cancelTransferAtIndex(std::size_t index)
{
    if (index >= m_transferList.size())
        return;
    // Only the front job can have a download. Clearing m_activeDownload makes any late callback
    // from it fail the request check.
    if (index == 0 && m_activeDownload) {
        m_activeDownload->cancel();
        m_activeDownload.reset();
    }
    // Zeroing m_unpacking makes an unpack that is still running be thrown away in unpackFinished.
    if (index == 0)
        m_unpacking = 0;
    // Copied, since the record is still needed after it is erased.
    TransferRecord const record = m_transferList[index];
    m_transferList.erase(m_transferList.begin() + static_cast<std::ptrdiff_t>(index));
    m_untitled.erase(text(record, "id"));

    // In a run of four jobs, cancelling index 2 makes the total 3 and leaves the current count as
    // it is. Cancelling the front job moves the run on and begins the next job.
    if (index > 0) {
        // A job that never began leaves the run: the count on show drops it.
        --m_totalTransfers;
        showRunStatus(false);
    } else {
        jobLeftTheQueue();
        if (!m_transferList.empty())
            beginFirstTransfer();
    }
    // Listeners hear of the cancel only after the list has changed.
    TransferEvents::publishCancel(text(record, "id"));
    updateBadge();
}

Transfer TransferQueue::transferAt(std::size_t index) const
{
    return index < m_transferList.size() ? records::from<Transfer>(m_transferList[index].fields) : Transfer {};
}

std::size_t TransferQueue::transferCount() const
{
    return m_transferList.size();
}

std::vector<TransferJob> TransferQueue::transferList() const
{
    std::vector<TransferJob> jobs;
    jobs.reserve(m_transferList.size());
    for (auto const& record : m_transferList)
        jobs.push_back({ text(record, "id"), text(record, "title"), text(record, "pushed") == "1", text(record, "replaces") });
    return jobs;
}

// --- The download ---

void TransferQueue::didGetDownloadInfo(DownloadInfo const& info, std::string const& themeID)
{
    // An answer for a job that is no longer first, such as one cancelled meanwhile, is dropped.
    if (m_transferList.empty() || text(m_transferList.front(), "id") != themeID)
        return;
    auto& record = m_transferList.front().fields;
    // With a null theme, description, category and created become empty and creator becomes "".
    Json const* theme = info.theme.is_null() ? nullptr : &info.theme;
    for (auto const* key : { "description", "category", "created" })
        record[key] = theme ? text(*theme, key) : std::string();
    auto const* creator = theme ? platform::jsonMember(*theme, "creator") : nullptr;
    // creator is kept only when it is an object or a string.
    record["creator"] = creator && (creator->is_object() || creator->is_string()) ? *creator : Json("");

    auto request = HttpRequest::create(info.download);
    // The archive goes into the themes folder as the download prefix, the id and ".zip".
    request->setDownloadDestination(ThemeFolders::folder() / (std::string(ThemeFolders::kDownloadPrefix) + themeID + ".zip"));
    // Only silence ends the download: there is no deadline and no minimum rate.
    request->setTimeout(kDownloadSilenceLimit);
    request->setDeadline(HttpRequest::kNoDeadline);
    request->setMinimumRate(std::nullopt);
    // A copy of the record travels with the request, so completion can match it against the front
    // job and install from it.
    request->context().setPayload(m_transferList.front());
    request->setDownloadProgressReceiver(weak_from_this());
    m_activeDownload = request;
    m_networkQueue->add(request);
    m_networkQueue->go();
}

void TransferQueue::didFailGettingDownloadInfo(std::string const& themeID)
{
    didFailGettingDownloadInfo(themeID, {});
}

void TransferQueue::didFailGettingDownloadInfo(std::string const& themeID, std::string const& reason)
{
    if (m_transferList.empty() || text(m_transferList.front(), "id") != themeID)
        return;
    // An empty reason becomes the generic fetch message plus the advice to check the connection.
    failFirstJob(reason.empty() ? "Could not fetch download path. " + std::string(kOfflineReason) : reason);
}

void TransferQueue::didLoseSessionGettingDownloadInfo(std::string const& themeID)
{
    if (m_transferList.empty() || text(m_transferList.front(), "id") != themeID)
        return;
    // A lost session makes the job wait for a sign-in rather than fail.
    waitForSignIn();
}

void TransferQueue::setProgress(double progress)
{
    // Progress goes to the delegate and also to listeners as Downloading.
    m_currentTransferProgress = progress;
    if (auto receiver = delegate())
        receiver->updateProgress(progress);
    if (!m_transferList.empty())
        report(text(m_transferList.front(), "id"), TransferStatus::Downloading, progress);
}

void TransferQueue::transferDownloadFailed(std::shared_ptr<HttpRequest> const& request)
{
    // A request other than the active one is ignored.
    if (request != m_activeDownload)
        return;
    m_activeDownload.reset();
    showDownloadFailure(request, request->error().description);
}

void TransferQueue::showDownloadFailure(std::shared_ptr<HttpRequest> const& request, std::string const& reason)
{
    auto const* info = request->context().payload<TransferRecord>();
    std::string const title = info ? alertTitle(*info) : std::string();
    // A full disk is no fault of the line.
    std::string const why = reason == platform::kOutOfSpaceMessage ? reason : std::string(kOfflineReason) + "\n\n" + reason;
    showTransferError("Failed to install theme: " + title + ".\n\n" + why, why);
}

void TransferQueue::transferDownloadComplete(std::shared_ptr<HttpRequest> const& request)
{
    if (request != m_activeDownload)
        return;
    m_activeDownload.reset();
    auto const* info = request->context().payload<TransferRecord>();
    // A completion whose record is missing, or is no longer the front job, is dropped.
    if (!info || m_transferList.empty() || text(m_transferList.front(), "id") != text(*info, "id"))
        return;
    if (!request->response().isSuccessStatus()) {
        // What came back is the service's error page, not the archive.
        platform::files::unlink(request->downloadDestination());
        showDownloadFailure(request, "The server answered with status " + std::to_string(request->statusCode()) + ".");
        return;
    }
    installTheme(*info, request->downloadDestination());
}

void TransferQueue::finishInstall(TransferRecord const& record, std::string const& folderName)
{
    // The job is erased before jobLeftTheQueue, so its emptiness check sees whether this was the
    // last job. The report, badge and apply offer follow, then the new folder is recognized and
    // the next job begins.
    m_transferList.erase(m_transferList.begin());
    m_untitled.erase(text(record, "id"));
    jobLeftTheQueue();
    report(text(record, "id"), TransferStatus::Installed, 1.0);
    updateBadge();
    offerOrApply(record, folderName);

    m_shouldUpdateInstalled = true;
    DataSource::sharedDataSource().recognizeThemeAtPath(std::string(DataSource::kThemesFolder) + "/" + folderName);
    refreshDelegateTransfers();
    beginFirstTransfer();
}

// --- Installing ---

void TransferQueue::installTheme(TransferRecord const& record, std::filesystem::path const& archive)
{
    auto const themeID = text(record, "id");
    // The folder is named "Untitled" for a theme queued without a title, otherwise after its
    // title.
    std::string const base = m_untitled.count(themeID) ? "Untitled" : folderNameForTitle(text(record, "title"));
    report(themeID, TransferStatus::Installing, 0.0);
    // The theme is made whole in a folder of ours and only then moved into
    // place, so a crash never leaves a half-unpacked theme for WinterBoard.
    auto const staging = ThemeFolders::createStagingFolder();
    report(themeID, TransferStatus::Installing, 0.25);
    // Without a staging folder, the archive is deleted and the folder error is shown.
    if (!staging) {
        platform::files::unlink(archive);
        showFolderError(base);
        return;
    }
    // Each unpack gets a new number, starting at 1, so 0 can mean that none is under way.
    std::uint64_t const unpack = ++m_unpacks;
    m_unpacking = unpack;
    std::weak_ptr<TransferQueue> weakSelf = weak_from_this();
    // The loop is named here, on its own thread: the worker answers through
    // a handle that knows when the loop has gone.
    platform::WorkQueue::shared().post([weakSelf, unpack, record, base, archive, staging = *staging, loop = platform::RunLoop::main().handle()] {
        bool outOfSpace = false;
        auto theme = ThemeInstaller::unpackTopFolder(archive, staging, &outOfSpace);
        platform::files::unlink(archive);
        loop.post([weakSelf, unpack, record, base, staging, theme = std::move(theme), outOfSpace] {
            // If the queue has gone, the staging folder is discarded.
            if (auto self = weakSelf.lock())
                self->unpackFinished(unpack, record, base, staging, theme, outOfSpace);
            else
                ThemeFolders::discard(staging);
        });
    });
}

void TransferQueue::unpackFinished(std::uint64_t unpack, TransferRecord const& record, std::string const& base, std::filesystem::path const& staging,
    std::optional<std::filesystem::path> const& theme, bool outOfSpace)
{
    // The result counts only if this unpack is still the recorded one and its theme is still
    // first. For example, after a cancel sets m_unpacking to 0, unpack 5 no longer matches, and
    // its staging folder is discarded.
    bool const current = unpack == m_unpacking && !m_transferList.empty() && text(m_transferList.front(), "id") == text(record, "id");
    if (!current) {
        ThemeFolders::discard(staging);
        return;
    }
    m_unpacking = 0;
    if (!theme) {
        ThemeFolders::discard(staging);
        // A full handset is said as such, never blamed on the archive.
        if (outOfSpace)
            failFirstJob(platform::kOutOfSpaceMessage);
        else
            showTransferError(std::string(kTransferFailedHeadline) + "\n\n" + kUnpackFailedReason, kUnpackFailedReason);
        return; // the error alert is open; the job stays first
    }
    auto const themeID = text(record, "id");
    // The installer's steps reach listeners under this theme's id. The lambda captures by
    // reference, so it must not outlive this call.
    ThemeInstaller installer(DataSource::sharedDataSource().installedThemes(), [&](TransferStatus status, double progress) { report(themeID, status, progress); });
    auto const installed = installer.finish(record.fields, staging, *theme, base);
    // A full disk fails the job with the out-of-space message.
    if (installed.failure == ThemeInstaller::Failure::OutOfSpace) {
        failFirstJob(platform::kOutOfSpaceMessage);
        return;
    }
    // With no folder name, the folder error is shown.
    if (!installed.folderName) {
        showFolderError(base);
        return;
    }
    finishInstall(record, *installed.folderName);
}

void TransferQueue::showFolderError(std::string const& base)
{
    // The reason names the folder that base would have become inside the themes folder.
    std::string const reason = "Could not create folder: " + std::string(DataSource::kThemesFolder) + "/" + ThemeFolders::uniqueFolderName(base);
    showTransferError(std::string(kTransferFailedHeadline) + "\n\n" + reason, reason);
}

// --- Applying ---

void TransferQueue::offerOrApply(TransferRecord const& record, std::string const& folderName)
{
    // A job marked apply is handed to the applier with no question asked.
    if (text(record, "apply") == "1") {
        m_applier->applyPushedThemeSoon(folderName);
        return;
    }
    // Once the don't-ask setting is on, no offer is made.
    if (platform::UserDefaults::standard().boolean("ask_winterboard"))
        return;
    auto prompts = Prompts::current();
    if (!prompts)
        return;
    std::weak_ptr<TransferQueue> weakSelf = weak_from_this();
    // The answer is handled by index: 0 turns on the don't-ask setting, 1 applies the theme, and
    // any other index does nothing.
    prompts->ask({ "Theme Installed", alertTitle(record) + " has installed. Apply this theme to your device now?", "Don't Show Again", { "Apply", "Close" }, kThemeInstalledTag },
        [weakSelf, folderName](int index) {
            if (auto self = weakSelf.lock())
                self->answerThemeInstalled(folderName, index);
        });
}

void TransferQueue::answerThemeInstalled(std::string const& folderName, int index)
{
    if (index == 0) {
        platform::UserDefaults::standard().set("ask_winterboard", true);
        platform::UserDefaults::standard().synchronize();
    } else if (index == 1) {
        // An empty message means the apply needs no error shown.
        auto const message = ThemeApplier::failureMessage(applyWinterBoardTheme(folderName), folderName, false);
        if (auto prompts = Prompts::current(); prompts && !message.empty())
            prompts->showMessage("Error", message);
    }
}

// --- Prompts ---

void TransferQueue::showStatus(std::string const& line, bool animated)
{
    if (auto prompts = Prompts::current())
        prompts->showTransferStatus(line, animated);
}

void TransferQueue::failFirstJob(std::string const& reason)
{
    // An empty list gives an empty title.
    std::string const title = m_transferList.empty() ? std::string() : alertTitle(m_transferList.front());
    showTransferError("Failed to install theme: " + title + ".\n\n" + reason, reason);
}

void TransferQueue::showTransferError(std::string const& message, std::string const& reason)
{
    // A pushed front job leaves the queue through failPushedJob. Any other job stays first behind
    // a Retry/Cancel alert tied to its theme id.
    if (!m_transferList.empty() && text(m_transferList.front(), "pushed") == "1") {
        failPushedJob(message, reason);
        return;
    }
    auto prompts = Prompts::current();
    if (!prompts)
        return;
    std::optional<std::string> themeID;
    if (!m_transferList.empty())
        themeID = text(m_transferList.front(), "id");
    std::weak_ptr<TransferQueue> weakSelf = weak_from_this();
    prompts->ask({ "Error", message, "Cancel", { "Retry" }, kTransferErrorTag }, [weakSelf, themeID](int index) {
        if (auto self = weakSelf.lock())
            self->answerTransferError(themeID, index);
    });
}

// An error alert answers for its own job only, even if that job was swiped
// away while the alert was open.
void TransferQueue::answerTransferError(std::optional<std::string> const& themeID, int index)
{
    if (!themeID || m_transferList.empty() || text(m_transferList.front(), "id") != *themeID)
        return;
    // Index 0 cancels the job; index 1 retries it from the start.
    if (index == 0) {
        cancelTransferAtIndex(0);
        refreshDelegateTransfers();
    } else if (index == 1) {
        refreshDelegateTransfers();
        beginFirstTransfer();
    }
}

void TransferQueue::failPushedJob(std::string const& message, std::string const& reason)
{
    // The record is copied and given its failure and reason before the cancel erases it.
    TransferRecord record = m_transferList.front();
    record.fields["failure"] = message;
    record.fields["reason"] = reason;
    cancelTransferAtIndex(0);
    refreshDelegateTransfers();
    // While an alert is open, new failures collect for the next one.
    if (m_askingAboutPushFailures) {
        m_pushFailuresWaiting.push_back(std::move(record));
        return;
    }
    showPushFailures({ std::move(record) }, message);
}

void TransferQueue::showPushFailures(std::vector<TransferRecord> records, std::string const& message)
{
    auto prompts = Prompts::current();
    if (!prompts)
        return;
    // Set before asking and cleared in answerPushFailures, so failures in between are held back.
    m_askingAboutPushFailures = true;
    std::weak_ptr<TransferQueue> weakSelf = weak_from_this();
    prompts->ask({ "Error", message, "Cancel", { "Retry" }, kTransferErrorTag }, [weakSelf, records = std::move(records)](int index) {
        if (auto self = weakSelf.lock())
            self->answerPushFailures(records, index);
    });
}

// Retry queues the pushed themes of the alert again; after either button,
// the failures that waited meanwhile get one alert of their own.
void TransferQueue::answerPushFailures(std::vector<TransferRecord> const& records, int index)
{
    m_askingAboutPushFailures = false;
    if (index == 1) {
        for (auto const& record : records)
            enqueue(text(record, "id"), m_untitled.count(text(record, "id")) ? "" : text(record, "title"), text(record, "thumb"), text(record, "apply") == "1", true);
    }
    if (m_pushFailuresWaiting.empty())
        return;
    // The waiting failures are moved out and cleared before the alert, so failures during that
    // alert start a new batch.
    auto waiting = std::move(m_pushFailuresWaiting);
    m_pushFailuresWaiting.clear();
    std::string message;
    if (waiting.size() == 1) {
        message = text(waiting.front(), "failure");
    } else {
        std::vector<TransferRecord const*> all;
        for (auto const& record : waiting)
            all.push_back(&record);
        // With four failures A to D this reads "Failed to install 4 themes pushed from the web
        // site: A, B, C and 1 more." followed by the grouped reasons.
        message = "Failed to install " + std::to_string(waiting.size()) + " themes pushed from the web site: " + namedTitles(all) + "." + groupedReasons(waiting);
    }
    showPushFailures(std::move(waiting), message);
}

// --- Reports ---

void TransferQueue::report(std::string const& themeID, TransferStatus status, double progress)
{
    TransferEvents::publishStatus(themeID, status, progress);
}

void TransferQueue::updateBadge()
{
    if (auto indicator = TransferIndicator::current())
        indicator->setTransferBadge(std::to_string(m_transferList.size()));
}
