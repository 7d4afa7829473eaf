#pragma once

#include "HttpError.h"
#include "HttpResponse.h"

#include "platform/foundation/RunLoop.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {

class HttpRequest;

// The thread behind an HttpClient: one curl multi handle driving every
// transfer. The main loop hands it requests and cancels through a command
// queue; it hands answers and progress back by posting to the main loop.
// Private to the client.
class HttpClientThread {
public:
    HttpClientThread();
    ~HttpClientThread();

    // `loop` is where the request's answers go, held weakly: a loop gone by
    // then gets nothing.
    void add(std::shared_ptr<HttpRequest> request, LoopHandle loop, std::optional<HttpResponse> cached);
    void cancel(HttpRequest* request);

    // The points of the thread's loop, for tests that act between them:
    // the commands taken, the transfers driven, and the look for commands
    // that came meanwhile made (the poll follows at once).
    enum class Step { TookCommands,
        Performed,
        Checked };
    // Called on the thread at each step with whether no transfer runs (the
    // thread then sleeps until given work); one hook for every client's
    // thread, null for none.
    using StepHook = std::function<void(Step step, bool idle, HttpClientThread& thread)>;
    static void setStepHookForTesting(StepHook hook);
    // Reads the wake-ups waiting for the thread's poll, as some libcurl
    // versions do inside curl_multi_perform.
    void swallowWakeUpsForTesting();

private:
    using SteadyTime = std::chrono::steady_clock::time_point;

    struct Transfer {
        std::shared_ptr<HttpRequest> request;
        LoopHandle loop;
        CURL* easy { nullptr };
        curl_slist* headers { nullptr };
        std::string uploadBody;
        bool hasUpload { false };
        char errorText[CURL_ERROR_SIZE] {};
        HttpResponse response;
        std::FILE* file { nullptr };
        std::filesystem::path temporaryPath;
        bool fileFailed { false };
        // The system's error of the write that failed, to tell a full disk.
        int fileError { 0 };
        bool tooLarge { false };
        SteadyTime lastActivity;
        SteadyTime startedAt;
        // The window in which the minimum rate is judged: when it began and
        // how many bytes had moved by then.
        SteadyTime windowStart;
        curl_off_t bytesAtWindowStart { 0 };
        curl_off_t lastUploaded { 0 };
        curl_off_t lastDownloaded { 0 };
        double postedUpload { -1 };
        double postedDownload { -1 };
    };

    struct Command {
        bool cancel { false };
        std::shared_ptr<HttpRequest> request;
        HttpRequest* target { nullptr };
        LoopHandle loop;
        std::optional<HttpResponse> cached;
    };

    void run();
    static void reachedStep(Step step, bool idle, HttpClientThread& thread);
    void begin(Command& command);
    bool configure(Transfer& transfer, HttpError& error);
    void answerFromCache(Command& command);
    void complete(Transfer& transfer, CURLcode code);
    void fail(Transfer& transfer, HttpError error);
    void discard(Transfer& transfer);
    void checkIdleTransfers();
    static std::optional<HttpError> overdue(Transfer& transfer, SteadyTime now);
    // `exact`: the bytes have stopped, and the fraction goes even if it is
    // less than a step on from the last.
    static void postProgress(Transfer& transfer, bool upload, double fraction, bool exact = false);
    static void runProcessing(HttpRequest& request);
    static HttpError errorFor(Transfer const& transfer, CURLcode code);

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* context);
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* context);
    static int onProgress(void* context, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal, curl_off_t uploaded);

    CURLM* m_multi { nullptr };
    std::mutex m_mutex;
    std::deque<Command> m_commands;
    bool m_stopping { false };
    // Touched by the thread only.
    std::map<HttpRequest*, std::unique_ptr<Transfer>> m_transfers;
    std::thread m_thread;
};

}
