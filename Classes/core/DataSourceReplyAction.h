#pragma once

#include "platform/foundation/Json.h"

#include <string_view>

namespace platform {
class HttpContext;
}
class DataSource;
class DataSourceDelegate;

// Everything the reply router does with the answers of one request type,
// named by the tag the request carries. A screen's request is read and
// changed here and nowhere else.
struct DataSourceReplyAction {
    // A success; `sender` is never null when `answersSender` is set.
    using Success = void (*)(DataSource&, DataSourceDelegate* sender, platform::Json const& answer, platform::HttpContext const& context);
    // An error answer (with the service's text), a failed connection (with
    // `offlineMessage`) or an answer that cannot be read, to the sender.
    using Failure = void (*)(DataSourceDelegate& sender, platform::HttpContext const& context, std::string const& message);

    std::string_view tag;
    Success success { nullptr };
    Failure failure { nullptr };
    // A success makes the sender the delegate, so that it hears of the next
    // sign-in made on its behalf; this happens even when nothing is delivered.
    bool repointsDelegate { false };
    // An error answer with the code "102" ends the session a second later
    // instead of being shown.
    bool signsOutWhenSessionEnds { true };
    // The sender still hears `failure` when the session ends.
    bool failsWhenSessionEnds { false };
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
};
