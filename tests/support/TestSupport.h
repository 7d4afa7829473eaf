#pragma once

#include "platform/foundation/Clock.h"

#include <filesystem>
#include <memory>
#include <string>

namespace testing_support {

// A fresh temporary folder, removed with everything in it at the end.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(TemporaryFolder const&) = delete;
    TemporaryFolder& operator=(TemporaryFolder const&) = delete;

    std::filesystem::path const& path() const { return m_path; }
    std::filesystem::path operator/(std::string const& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// A handset of its own for one test: a temporary handset root, a main loop on
// a manual clock, and every shared object fresh (resetAllForTesting), made
// anew on first use under that root. At the end the worker threads finish
// first, then the loop and the shared objects go.
class HandsetFixture {
public:
    HandsetFixture();
    ~HandsetFixture();

    std::filesystem::path const& root() const { return m_root.path(); }
    // Everything shared made afresh within a test, as between two tests, on
    // the same root and clock: for a test that goes through several set-ups.
    void startAfresh();
    platform::ManualClock& clock() { return *m_clock; }

private:
    TemporaryFolder m_root;
    std::shared_ptr<platform::ManualClock> m_clock;
};

// Runs a command through the shell for test set-up (zip, plutil, ...);
// answers its exit status.
int runShell(std::string const& command);

}
