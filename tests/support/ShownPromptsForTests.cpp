#include "Classes/shell/AlertPrompts.h"
#include "tests/core/RecordingPrompts.h"

// The screens' tests see the model's prompts as a person does: as alerts.
std::shared_ptr<Prompts> core_testing::promptsForTests()
{
    return std::make_shared<AlertPrompts>();
}
