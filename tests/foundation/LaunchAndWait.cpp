// A stand-in app for the launcher's tests: runs its arguments through the
// launcher and ends with the child's status, so a test can kill it while
// the child runs.
#include "platform/foundation/ProcessLauncher.h"

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    std::vector<std::string> arguments(argv + 2, argv + argc);
    return platform::SpawnLauncher().run(argv[1], arguments);
}
