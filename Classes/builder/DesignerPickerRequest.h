#pragma once

#include "Classes/core/DataSourceDelegate.h"
#include "platform/foundation/ProgressReceiver.h"

#include <memory>
#include <optional>
#include <string>

class DesignerPickerView;

// The sender of the picker's requests. It holds the picker weakly, so a
// picker that was closed hears nothing more; a removal also keeps the
// address of the upload it removes.
class DesignerPickerRequest : public DataSourceDelegate, public platform::ProgressReceiver {
public:
    DesignerPickerRequest(std::weak_ptr<DesignerPickerView> picker, std::optional<std::string> removedImage)
        : m_picker(std::move(picker))
        , m_removedImage(std::move(removedImage))
    {
    }

    void didGetBuilderPresets(platform::Json const& answer) override;
    void didGetBuilderUploads(platform::Json const& answer) override;
    void didFailGettingBuilderPresets() override;
    void didFailGettingBuilderUploads() override;
    void didUploadBuilderImage(std::string const& imageURL) override;
    void didFailUploadingBuilderImage() override;
    void didDeleteBuilderImage(int) override;
    void setProgress(double progress) override;

private:
    std::weak_ptr<DesignerPickerView> m_picker;
    std::optional<std::string> m_removedImage;
};
