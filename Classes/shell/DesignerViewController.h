#pragma once

#include "QVViewController.h"

// Holds the place of the theme builder until it comes: the base screen's
// look without its default buttons, a title, and "Cancel" to close it, as
// the builder closes itself.
class DesignerViewController : public QVViewController {
public:
    DesignerViewController();

    void viewDidLoad() override;

    // Closes the builder.
    void cancelAction();
};
