#pragma once

#include "platform/ui/ViewController.h"

#include <memory>

// The screen the window starts with. The application's own start-up replaces
// this one function.
std::shared_ptr<platform::ViewController> makeRootController();
