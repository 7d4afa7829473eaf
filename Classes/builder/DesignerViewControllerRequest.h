#pragma once

#include "Classes/core/DataSourceDelegate.h"

#include <memory>
#include <string>

class DesignerViewController;

// The service's answers reach the builder through one of these, which holds
// it weakly: a builder closed while its request is out hears nothing.
class DesignerViewControllerRequest final : public DataSourceDelegate {
public:
    explicit DesignerViewControllerRequest(std::weak_ptr<DesignerViewController> builder)
        : m_builder(std::move(builder))
    {
    }

    void didGetThemeJSON(platform::Json const& data) override;
    void didFailGettingThemeJSON(std::string const& message) override;
    void didSaveThemeWithID(std::string const& themeID) override;
    void didFailSavingTheme() override;

private:
    std::weak_ptr<DesignerViewController> m_builder;
};
