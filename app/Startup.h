#pragma once

#include "platform/ui/Window.h"

#include <memory>
#include <optional>
#include <string>

// Starts the application as the handset does: the delegate makes the window
// and the root tab bar controller, runs its launch steps and becomes active;
// then a deep link given on the command line is opened. Answers the window.
std::shared_ptr<platform::Window> startApplication(std::optional<std::string> const& openURL);

// Lets the application delegate go, and with it the screens and the
// requests they still run, while the application object and the main loop
// are still there: a request cancelled on the way out updates the status
// bar's spinner, which lives on the application object.
void endApplicationDelegate();

// Sets the allocator's thresholds for a program that decodes pictures all
// along: a freed picture's memory is kept for the next one rather than
// handed back to the kernel and faulted in again page by page.
void keepFreedPictureMemory();
