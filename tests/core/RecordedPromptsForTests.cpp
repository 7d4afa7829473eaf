#include "RecordingPrompts.h"

// The model's tests read what it asked for from a recording.
std::shared_ptr<Prompts> core_testing::promptsForTests()
{
    return std::make_shared<RecordingPrompts>();
}
