#pragma once

#include "platform/foundation/ProgressReceiver.h"

namespace platform {

// A request's upload or download progress goes to any progress receiver.
using HttpProgressReceiver = ProgressReceiver;

}
