/*
 * Keeps at most one builder save on file at a time: begin writes the account, the theme data and
 * the send time as text, forget and isPending work on the file, and resume gives a save that
 * belongs to the signed-in account back to the data source to finish.
 */
#include "PendingBuilderSave.h"

#include "DataSource.h"
#include "PendingSaveFile.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/OutsideNumber.h"

using platform::Json;

namespace {

constexpr PendingSaveFile kPending { PendingBuilderSave::kFile };

}

void PendingBuilderSave::begin(std::string const& userID, std::string const& themeData, std::int64_t sentAt)
{
    kPending.write(Json { { "userID", userID }, { "theme_data", themeData }, { "sentAt", std::to_string(sentAt) } });
}

void PendingBuilderSave::forget() { kPending.forget(); }

bool PendingBuilderSave::isPending() { return kPending.exists(); }

void PendingBuilderSave::resume()
{
    auto const pending = kPending.readForSignedInUser();
    if (!pending)
        return;
    platform::logLine("Finishing the builder save an earlier run sent");
    // The send time is stored as text; if it does not read as an integer, 0 is passed instead.
    auto const sentAt = platform::integerFromText<std::int64_t>(platform::jsonTextOr(*pending, "sentAt")).value_or(0);
    DataSource::sharedDataSource().finishBuilderSave(platform::jsonTextOr(*pending, "theme_data"), sentAt);
}
