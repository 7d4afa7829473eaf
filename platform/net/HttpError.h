#pragma once

#include <string>

namespace platform {

// Why a request failed. A cancelled request reports nothing at all, so no
// kind stands for a cancel.
struct HttpError {
    enum class Kind {
        None,
        CannotConnect, // the host could not be resolved or reached
        ConnectionLost, // the connection broke or the answer was cut short
        TimedOut, // no byte moved for the request's time-out
        UnsupportedScheme, // an address, or a redirect, other than http or https
        FileError, // a download's file or an upload's file part failed
        TooLarge, // an answer held in memory grew past its limit
        BadStatus, // the JSON client got an answer outside 200-299
        BadAnswer, // the JSON client got an answer that is no JSON object
        Other,
    };

    Kind kind { Kind::None };
    // A sentence for a person, shown in failure alerts.
    std::string description;

    explicit operator bool() const { return kind != Kind::None; }
};

}
