/*
 * Gives the window its first screen, a new placeholder controller each call.
 */
#include "RootController.h"

#include "PlaceholderViewController.h"

std::shared_ptr<platform::ViewController> makeRootController()
{
    return std::make_shared<PlaceholderViewController>();
}
