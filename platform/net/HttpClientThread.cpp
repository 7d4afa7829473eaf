/*
 * Runs every HTTP transfer on one background thread that drives a single curl multi handle. add
 * and cancel push Commands under m_mutex and wake the poll; run takes them, begins or discards
 * transfers, lets curl perform, completes finished ones, applies the time-outs, then sleeps. Each
 * Transfer lives on the heap, owned by m_transfers under its request's address, and that address
 * is what curl hands back to the callbacks and in CURLINFO_PRIVATE. Results reach the request's
 * loop as posted started, progress, finished or failed calls; processResponse runs on this thread
 * just before finished is posted.
 */
#include "HttpClientThread.h"

#include "HttpRequest.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/OutOfSpace.h"
#include "platform/foundation/RunLoop.h"

#include <atomic>
#include <limits>
#include <pthread.h>

#include <unistd.h>

namespace platform {

namespace {

// An answer kept in memory past this is refused rather than allowed to eat
// the handset's memory; pictures and service answers are far smaller.
constexpr std::size_t kMaxBodyInMemory = 64u << 20;
// Kept a long because curl_easy_setopt reads this option as a long through its variable arguments.
constexpr long kMaxRedirects = 10;
// How often idle time-outs are checked while requests run.
constexpr int kBusyPollMilliseconds = 50;
// With nothing to transfer there is nothing to check: the thread sleeps
// until a command's wake-up (or its stop) comes, so a still app costs no
// wake-ups here. That is safe only because the loop looks for commands
// once more just before it sleeps (see run).
constexpr int kIdlePollMilliseconds = std::numeric_limits<int>::max();
// Progress goes to the main loop in steps of at least this fraction...
constexpr double kProgressStep = 0.01;
// ...and, once no byte has moved for this long, exactly where the bytes
// stopped, so that a stalled transfer's bar stands at its true place rather
// than up to a step short of it.
constexpr std::chrono::milliseconds kStillBeforeExactProgress { 250 };

// curl_global_init must run once before any handle is made and is not itself thread safe, so
// concurrent constructions of several threads share one call.
void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Function statics, so the hook and its mutex exist whenever they are first touched, whatever the
// order of static initialisation.
std::mutex& stepHookMutex()
{
    static std::mutex mutex;
    return mutex;
}

HttpClientThread::StepHook& stepHook()
{
    static HttpClientThread::StepHook hook;
    return hook;
}

// Lets reachedStep skip the mutex entirely when no hook is set; it only changes under
// stepHookMutex.
std::atomic<bool> hasStepHook { false };

// Strips spaces, tabs, CR and LF from both ends, as in " text/html\r\n" giving "text/html"; text
// of nothing but those characters gives an empty string.
std::string trimmed(std::string_view text)
{
    auto const first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    auto const last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

}

// The thread is started last, so m_multi already exists when run first uses it.
HttpClientThread::HttpClientThread()
{
    initialiseCurl();
    m_multi = curl_multi_init();
    m_thread = std::thread([this] { run(); });
    pthread_setname_np(m_thread.native_handle(), "http");
}

// The flag is set under the lock, so run sees it at its next look; run then cancels everything and
// returns, and the join must come before cleanup because the thread uses the multi handle up to
// its end.
HttpClientThread::~HttpClientThread()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    curl_multi_wakeup(m_multi);
    m_thread.join();
    curl_multi_cleanup(m_multi);
}

// The command is queued before the wake-up, so the woken thread always finds it when it takes the
// queue.
void HttpClientThread::add(std::shared_ptr<HttpRequest> request, LoopHandle loop, std::optional<HttpResponse> cached)
{
    {
        std::lock_guard lock(m_mutex);
        m_commands.push_back(Command { false, std::move(request), nullptr, std::move(loop), std::move(cached) });
    }
    curl_multi_wakeup(m_multi);
}

// Only the address travels: it is matched against m_transfers, so a cancel for a request with no
// running transfer (already answered, answered from the cache, or never begun) does nothing here.
// Commands keep their order, so an add followed by its cancel in one batch finds the transfer
// begun.
void HttpClientThread::cancel(HttpRequest* request)
{
    {
        std::lock_guard lock(m_mutex);
        m_commands.push_back(Command { true, nullptr, request, {}, std::nullopt });
    }
    curl_multi_wakeup(m_multi);
}

void HttpClientThread::setStepHookForTesting(StepHook hook)
{
    std::lock_guard lock(stepHookMutex());
    hasStepHook = static_cast<bool>(hook);
    stepHook() = std::move(hook);
}

// The hook is copied under the lock and called outside it, so a hook may itself set a new hook or
// act on the thread without deadlocking.
void HttpClientThread::reachedStep(Step step, bool idle, HttpClientThread& thread)
{
    if (!hasStepHook)
        return;
    StepHook hook;
    {
        std::lock_guard lock(stepHookMutex());
        hook = stepHook();
    }
    if (hook)
        hook(step, idle, thread);
}

// A zero time-out makes the poll return at once, consuming any pending wake-ups without sleeping.
void HttpClientThread::swallowWakeUpsForTesting()
{
    curl_multi_poll(m_multi, nullptr, 0, 0, nullptr);
}

void HttpClientThread::run()
{
    for (;;) {
        // The queue is swapped out so the lock is held only briefly and add or cancel can keep
        // queueing while these commands run.
        std::deque<Command> commands;
        bool stopping;
        {
            std::lock_guard lock(m_mutex);
            commands.swap(m_commands);
            stopping = m_stopping;
        }
        // On stop, queued and running requests are marked cancelled and nothing is posted for
        // them, so their owners hear no answer.
        if (stopping) {
            for (auto& command : commands) {
                if (command.request)
                    command.request->m_cancelled = true;
            }
            while (!m_transfers.empty()) {
                m_transfers.begin()->second->request->m_cancelled = true;
                // discard erases the entry it is given, so taking begin() each time empties the
                // map.
                discard(*m_transfers.begin()->second);
            }
            return;
        }

        for (auto& command : commands) {
            if (!command.cancel) {
                begin(command);
                continue;
            }
            auto found = m_transfers.find(command.target);
            if (found != m_transfers.end())
                discard(*found->second);
        }
        reachedStep(Step::TookCommands, m_transfers.empty(), *this);

        int running = 0;
        curl_multi_perform(m_multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            CURL* easy = message->easy_handle;
            CURLcode const result = message->data.result;
            Transfer* transfer = nullptr;
            // The Transfer address stored with CURLOPT_PRIVATE in configure.
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
            if (transfer)
                complete(*transfer, result);
        }
        checkIdleTransfers();
        // Decides the poll's time-out: with no transfer the thread sleeps until woken, otherwise
        // it wakes every kBusyPollMilliseconds to check the time-outs.
        bool const idle = m_transfers.empty();
        reachedStep(Step::Performed, idle, *this);

        // A command that came since the commands were taken may have had its
        // wake-up read already (newer libcurl reads them in
        // curl_multi_perform): it is taken now rather than slept over. One
        // that comes after this look finds its wake-up still waiting, since
        // nothing but the poll reads them from here on.
        {
            std::lock_guard lock(m_mutex);
            if (!m_commands.empty() || m_stopping)
                continue;
        }
        reachedStep(Step::Checked, idle, *this);
        curl_multi_poll(m_multi, nullptr, 0, idle ? kIdlePollMilliseconds : kBusyPollMilliseconds, nullptr);
    }
}

// A request cancelled before the thread took it is dropped without any answer; one with a cached
// response never reaches curl.
void HttpClientThread::begin(Command& command)
{
    auto& request = *command.request;
    if (request.isCancelled())
        return;
    if (command.cached) {
        answerFromCache(command);
        return;
    }

    // All three clocks start now, so idle time, the overall deadline and the first rate window are
    // all measured from the start.
    auto transfer = std::make_unique<Transfer>();
    transfer->request = command.request;
    transfer->loop = command.loop;
    transfer->lastActivity = std::chrono::steady_clock::now();
    transfer->startedAt = transfer->lastActivity;
    transfer->windowStart = transfer->lastActivity;
    HttpError error;
    // The failed transfer is put in the map first because fail goes through discard, which frees
    // its handle, header list and any temporary file and then erases it by request; the raw
    // pointer is taken before the move empties the unique_ptr.
    if (!configure(*transfer, error)) {
        auto* raw = transfer.get();
        m_transfers.emplace(&request, std::move(transfer));
        fail(*raw, std::move(error));
        return;
    }
    // Started is posted only once the handle is added, so owners never hear of a start for a
    // transfer that failed to configure.
    curl_multi_add_handle(m_multi, transfer->easy);
    auto started = command.request;
    command.loop.post([started] { started->deliverStarted(); });
    m_transfers.emplace(&request, std::move(transfer));
}

bool HttpClientThread::configure(Transfer& transfer, HttpError& error)
{
    auto& request = *transfer.request;
    CURL* easy = curl_easy_init();
    transfer.easy = easy;
    if (!easy) {
        error = { HttpError::Kind::Other, "The request could not be prepared." };
        return false;
    }
    curl_easy_setopt(easy, CURLOPT_URL, request.url().c_str());
    // Stable because the Transfer is heap-owned and never moves while the map changes around it.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorText);
    // Stops curl using signals for name-lookup time-outs, which is not workable in a threaded
    // program.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
#if LIBCURL_VERSION_NUM >= 0x075500
    // Restricts both the first address and every redirect to http and https; anything else fails
    // with CURLE_UNSUPPORTED_PROTOCOL, which errorFor names.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    // curl both advertises and decodes these, so onBody receives unpacked bytes.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpClientThread::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpClientThread::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    // Zero turns progress reporting on; without it onProgress would never be called.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &HttpClientThread::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
    // The idle time-out is ours (checkIdleTransfers); this only stops a
    // connect from outliving it.
    if (request.timeout() > 0)
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.timeout() * 1000) + 1);
    // Neither takes a pooled connection nor leaves this one for later use.
    if (!request.persistentConnection()) {
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    }

    // Without this curl waits for "100 Continue" before larger bodies, a
    // second lost on servers that never send it.
    transfer.headers = curl_slist_append(transfer.headers, "Expect:");
    // Tell the server too, so it does not hold the socket open waiting for
    // a next request that will never come.
    if (!request.persistentConnection())
        transfer.headers = curl_slist_append(transfer.headers, "Connection: close");
    for (auto const& [name, value] : request.requestHeaders())
        transfer.headers = curl_slist_append(transfer.headers, (name + ": " + value).c_str());

    if (request.isPost()) {
        auto encoded = request.formBody().encode();
        if (!encoded) {
            error = { HttpError::Kind::FileError, "A file to upload could not be read." };
            return false;
        }
        // The body lives in the Transfer because curl does not copy POSTFIELDS and reads it until
        // the transfer ends; hasUpload is set only for a non-empty body, so upload progress is
        // posted only when there is something to send.
        transfer.uploadBody = std::move(encoded->bytes);
        transfer.hasUpload = !transfer.uploadBody.empty();
        transfer.headers = curl_slist_append(transfer.headers, ("Content-Type: " + encoded->contentType).c_str());
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The size is given explicitly, otherwise curl would measure the body with strlen and cut
        // binary bodies at their first zero byte.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer.uploadBody.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer.uploadBody.data());
    }
    // Set after every append, since appending may change the list head; the list must outlive the
    // transfer and is freed in discard.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);

    // Downloads go to a hidden file beside the destination, so /d/a.zip writes to something like
    // /d/.a.zip.partial-XXXXXX with the Xs replaced; being in the same folder lets the final
    // rename in complete replace the destination in one step.
    auto const& destination = request.downloadDestination();
    if (!destination.empty()) {
        std::string name = ".";
        name += destination.filename().string();
        name += ".partial-XXXXXX";
        std::string pattern = (destination.parent_path() / name).string();
        // mkstemp fills in the Xs in place, which is why it is given the string's own buffer.
        int const descriptor = ::mkstemp(pattern.data());
        if (descriptor < 0) {
            error = { HttpError::Kind::FileError, isOutOfSpace(errno) ? kOutOfSpaceMessage : "The download could not be written to its folder." };
            return false;
        }
        // Recorded before fdopen, so if fdopen fails the discard reached through fail still
        // deletes the empty file.
        transfer.temporaryPath = pattern;
        transfer.file = ::fdopen(descriptor, "wb");
        if (!transfer.file) {
            ::close(descriptor);
            error = { HttpError::Kind::FileError, "The download could not be written to its folder." };
            return false;
        }
    }
    return true;
}

// A cached answer gets started, processing and finished in that order, with no progress and no
// curl handle, and never enters m_transfers.
void HttpClientThread::answerFromCache(Command& command)
{
    auto request = command.request;
    request->m_response = std::move(*command.cached);
    request->m_answeredFromCache = true;
    command.loop.post([request] { request->deliverStarted(); });
    runProcessing(*request);
    command.loop.post([request] { request->deliverFinished(); });
}

// Exceptions are logged and swallowed so one failing handler neither ends the thread nor stops its
// finished report from being posted.
void HttpClientThread::runProcessing(HttpRequest& request)
{
    if (!request.processResponse)
        return;
    try {
        request.processResponse(request);
    } catch (std::exception const& exception) {
        logLine(std::string("HTTP answer processing failed: ") + exception.what());
    } catch (...) {
        logLine("HTTP answer processing failed");
    }
}

// A refused write in onBody makes curl end with CURLE_WRITE_ERROR; checking the flags first gives
// the more telling error.
void HttpClientThread::complete(Transfer& transfer, CURLcode code)
{
    if (code != CURLE_OK || transfer.fileFailed || transfer.tooLarge) {
        fail(transfer, errorFor(transfer, code));
        return;
    }

    // Status and address are those of the last answer in a redirect chain; the request's own
    // address is used if curl gives none.
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    char* effective = nullptr;
    curl_easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &effective);
    transfer.response.statusCode = static_cast<int>(status);
    transfer.response.finalUrl = effective ? effective : transfer.request->url();

    if (transfer.file) {
        // Not forced to the disk: a downloaded archive is unpacked at once
        // and deleted, and waiting for the disk made every install slower.
        // A crash loses at worst this download, which is simply made again.
        // A full disk may show only as the last bytes go out.
        int failure = std::fflush(transfer.file) == 0 ? 0 : errno;
        // The first failure's errno is kept, so a full disk seen by fflush is not masked by the
        // later close.
        if (std::fclose(transfer.file) != 0 && !failure)
            failure = errno;
        transfer.file = nullptr;
        std::error_code renameError;
        if (!failure)
            std::filesystem::rename(transfer.temporaryPath, transfer.request->downloadDestination(), renameError);
        if (failure || renameError) {
            fail(transfer, { HttpError::Kind::FileError, isOutOfSpace(failure) ? kOutOfSpaceMessage : "The download could not be saved." });
            return;
        }
        // Cleared so discard does not unlink the path now that the file has moved.
        transfer.temporaryPath.clear();
    }

    // A fraction of 1 is always posted once, so owners always see a finished bar before the
    // finished call.
    if (transfer.hasUpload)
        postProgress(transfer, true, 1.0);
    postProgress(transfer, false, 1.0);

    // Copied before discard, which destroys the Transfer; the response is moved out first for the
    // same reason.
    auto request = transfer.request;
    LoopHandle const loop = transfer.loop;
    request->m_response = std::move(transfer.response);
    discard(transfer);
    // The transfer is already gone, so a cancel arriving during processing finds nothing to stop.
    runProcessing(*request);
    loop.post([request] { request->deliverFinished(); });
}

void HttpClientThread::fail(Transfer& transfer, HttpError error)
{
    auto request = transfer.request;
    LoopHandle const loop = transfer.loop;
    discard(transfer);
    loop.post([request, error = std::move(error)]() mutable { request->deliverFailed(std::move(error)); });
}

// The handle leaves the multi handle before it is cleaned up, and any partial download is closed
// and deleted; the erase comes last because it destroys the Transfer that `transfer` refers to.
void HttpClientThread::discard(Transfer& transfer)
{
    if (transfer.easy) {
        curl_multi_remove_handle(m_multi, transfer.easy);
        curl_easy_cleanup(transfer.easy);
    }
    curl_slist_free_all(transfer.headers);
    if (transfer.file)
        std::fclose(transfer.file);
    if (!transfer.temporaryPath.empty())
        ::unlink(transfer.temporaryPath.c_str());
    m_transfers.erase(transfer.request.get());
}

// Expired transfers are collected first and failed afterwards, because fail erases from
// m_transfers, which would break the loop over it.
void HttpClientThread::checkIdleTransfers()
{
    auto const now = std::chrono::steady_clock::now();
    std::vector<std::pair<Transfer*, HttpError>> expired;
    for (auto& [key, transfer] : m_transfers) {
        if (auto error = overdue(*transfer, now))
            expired.emplace_back(transfer.get(), std::move(*error));
    }
    for (auto& [transfer, error] : expired)
        fail(*transfer, std::move(error));
}

// Silence, the whole exchange's deadline, and a rate too low to ever end.
std::optional<HttpError> HttpClientThread::overdue(Transfer& transfer, SteadyTime now)
{
    // Checks run in this order: silence beyond timeout, then the overall deadline, then the
    // minimum rate.
    auto const seconds = [now](SteadyTime since) { return std::chrono::duration<double>(now - since).count(); };
    auto const& request = *transfer.request;
    if (request.timeout() > 0 && seconds(transfer.lastActivity) > request.timeout())
        return HttpError { HttpError::Kind::TimedOut, "The request timed out." };
    if (request.deadline() > 0 && seconds(transfer.startedAt) > request.deadline())
        return HttpError { HttpError::Kind::TimedOut, "The server took too long to answer." };
    auto const& rate = request.minimumRate();
    // The rate is judged only once a full window has passed. With a 10 s window and 1000 bytes per
    // second, 8000 bytes in 10.2 s gives about 784 per second and fails; 12000 bytes gives about
    // 1176, and a new window starts now from 12000.
    if (!rate || rate->window <= 0 || seconds(transfer.windowStart) < rate->window)
        return std::nullopt;
    curl_off_t const moved = transfer.lastUploaded + transfer.lastDownloaded;
    double const windowRate = static_cast<double>(moved - transfer.bytesAtWindowStart) / seconds(transfer.windowStart);
    if (windowRate < rate->bytesPerSecond)
        return HttpError { HttpError::Kind::TimedOut, "The server is sending too slowly for the transfer to finish." };
    transfer.windowStart = now;
    transfer.bytesAtWindowStart = moved;
    return std::nullopt;
}

void HttpClientThread::postProgress(Transfer& transfer, bool upload, double fraction, bool exact)
{
    if (fraction < 0)
        fraction = 0;
    if (fraction > 1)
        fraction = 1;
    double& posted = upload ? transfer.postedUpload : transfer.postedDownload;
    // Posted only on a step forward: from 0.30, 0.305 is skipped and 0.315 goes. The first value
    // always passes because posted starts at -1, reaching 1 always goes once, and an exact report
    // goes on any increase.
    if (fraction < posted + kProgressStep && !(fraction >= 1 && posted < 1) && !(exact && fraction > posted))
        return;
    posted = fraction;
    auto request = transfer.request;
    transfer.loop.post([request, upload, fraction] { request->deliverProgress(upload, fraction); });
}

HttpError HttpClientThread::errorFor(Transfer const& transfer, CURLcode code)
{
    if (transfer.fileFailed)
        return { HttpError::Kind::FileError, isOutOfSpace(transfer.fileError) ? kOutOfSpaceMessage : "The download could not be written." };
    if (transfer.tooLarge)
        return { HttpError::Kind::TooLarge, "The answer was too large." };
    // curl's own message from the error buffer is preferred to the generic text for the code.
    std::string const detail = transfer.errorText[0] ? transfer.errorText : curl_easy_strerror(code);
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return { HttpError::Kind::CannotConnect, "Could not connect to the server (" + detail + ")." };
    case CURLE_OPERATION_TIMEDOUT:
        return { HttpError::Kind::TimedOut, "The request timed out." };
    case CURLE_UNSUPPORTED_PROTOCOL:
        return { HttpError::Kind::UnsupportedScheme, "Only http and https addresses can be loaded (" + detail + ")." };
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_BAD_CONTENT_ENCODING:
        return { HttpError::Kind::ConnectionLost, "The network connection was lost (" + detail + ")." };
    default:
        return { HttpError::Kind::Other, detail };
    }
}

// Returning fewer bytes than given makes curl abort the transfer; the flags tell complete and
// errorFor why.
std::size_t HttpClientThread::onBody(char* data, std::size_t size, std::size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    std::size_t const bytes = size * count;
    transfer.lastActivity = std::chrono::steady_clock::now();
    if (transfer.file) {
        if (std::fwrite(data, 1, bytes, transfer.file) != bytes) {
            transfer.fileFailed = true;
            transfer.fileError = errno;
            return 0;
        }
        return bytes;
    }
    // With 64 MiB minus 100 bytes already held, a 200-byte chunk is refused and the whole answer
    // fails as too large.
    if (transfer.response.body.size() + bytes > kMaxBodyInMemory) {
        transfer.tooLarge = true;
        return 0;
    }
    transfer.response.body.append(data, bytes);
    return bytes;
}

std::size_t HttpClientThread::onHeader(char* data, std::size_t size, std::size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    std::size_t const bytes = size * count;
    transfer.lastActivity = std::chrono::steady_clock::now();
    std::string_view const line(data, bytes);
    // Each answer of a redirect chain starts with its status line; only the
    // last answer's headers are kept.
    if (line.starts_with("HTTP/")) {
        transfer.response.headers.clear();
        return bytes;
    }
    auto const colon = line.find(':');
    // Lines without a colon, such as the blank line ending the headers, are skipped.
    if (colon == std::string_view::npos)
        return bytes;
    transfer.response.headers.emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
    return bytes;
}

// curl calls this often even when nothing moves, so lastActivity changes only when a byte count
// does, letting a stalled transfer age towards its time-out.
int HttpClientThread::onProgress(void* context, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal, curl_off_t uploaded)
{
    auto& transfer = *static_cast<Transfer*>(context);
    auto const now = std::chrono::steady_clock::now();
    if (uploaded != transfer.lastUploaded || downloaded != transfer.lastDownloaded) {
        transfer.lastActivity = now;
        transfer.lastUploaded = uploaded;
        transfer.lastDownloaded = downloaded;
    }
    // After 250 ms without movement, progress is posted exactly rather than in whole steps.
    bool const still = now - transfer.lastActivity >= kStillBeforeExactProgress;
    if (transfer.hasUpload && uploadTotal > 0)
        postProgress(transfer, true, static_cast<double>(uploaded) / static_cast<double>(uploadTotal), still);
    // An unknown total arrives as 0, in which case no download fraction is posted.
    if (downloadTotal > 0)
        postProgress(transfer, false, static_cast<double>(downloaded) / static_cast<double>(downloadTotal), still);
    return 0;
}

}
