#pragma once

#include "platform/foundation/Json.h"

#include <vector>

// The two lists of the handset's applications that the application sync
// (AppSync.h) sends, as the service reads them. They are JSON, so only the
// model and its tests include this header; AppSync.h, which the screens
// include to start a sync, does not name them.
namespace app_sync {

// The application records of the folder scan, in scan order: the "apps" of
// the list written into the documents folder.
std::vector<platform::Json> scanApplications();
// The records of the application list, keyed by display identifier: what
// the builder's sync action sends.
platform::Json libraryRecords();

}
