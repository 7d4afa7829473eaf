/*
 * Builds a placeholder screen with the default buttons hidden, a title, a heading and a left
 * "Cancel" button that dismisses it through cancelAction.
 */
#include "DesignerViewController.h"

#include "QVBarButton.h"
#include "StandInViewController.h"

#include "platform/ui/BarButtonItem.h"

using namespace platform;

DesignerViewController::DesignerViewController()
{
    setHideDefaultButtons(true);
    setTitle("Build");
}

void DesignerViewController::viewDidLoad()
{
    QVViewController::viewDidLoad();
    view()->addSubview(StandInViewController::makeHeading("Theme Builder"));

    auto cancel = std::make_shared<QVBarButton>("Cancel", 65);
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    // The handler holds the controller weakly, so the button does not keep it alive, and a tap
    // after it is gone does nothing.
    cancel->addTarget(weakSelf, TouchUpInside, [weakSelf](Control&) {
        if (auto self = std::static_pointer_cast<DesignerViewController>(weakSelf.lock()))
            self->cancelAction();
    });
    navigationItem().setLeftBarButtonItem(std::make_shared<BarButtonItem>(cancel));
}

void DesignerViewController::cancelAction()
{
    dismiss(true);
}
