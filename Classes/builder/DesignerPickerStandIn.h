#pragma once

#include "DesignerPickerDelegate.h"

#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

// Holds the image picker's place: a dark sheet, titled as the picker is,
// with "Done" (no choice) and "Use Sample", which hands back one fixed image
// of the bundle. Its view starts one sheet below the top of the builder,
// from where the builder slides it up.
class DesignerPickerStandIn final : public platform::ViewController {
public:
    // The picker for an application's icon, and for a wallpaper or the dock.
    DesignerPickerStandIn(std::string appTitle, std::string bundleIdentifier);
    explicit DesignerPickerStandIn(int imageType);

    int imageType() const { return m_imageType; }
    std::string const& bundleIdentifier() const { return m_bundleIdentifier; }
    void setDelegate(std::weak_ptr<DesignerPickerDelegate> delegate) { m_delegate = std::move(delegate); }

    void loadView() override;

    // What "Use Sample" hands back.
    static std::string sampleImage();

private:
    std::string title() const;
    void done();
    void useSample();

    int m_imageType { 0 };
    std::string m_appTitle;
    std::string m_bundleIdentifier;
    std::weak_ptr<DesignerPickerDelegate> m_delegate;
};
