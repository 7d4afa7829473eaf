/*
 * Each callback locks the weak pointer only for the call, so the builder stays alive while it
 * handles the answer, and an answer for a builder already gone is dropped.
 */
#include "DesignerViewControllerRequest.h"

#include "DesignerViewController.h"

void DesignerViewControllerRequest::didGetThemeJSON(platform::Json const& data)
{
    if (auto builder = m_builder.lock())
        builder->didGetThemeJSON(data);
}

void DesignerViewControllerRequest::didFailGettingThemeJSON(std::string const& message)
{
    if (auto builder = m_builder.lock())
        builder->didFailGettingThemeJSON(message);
}

void DesignerViewControllerRequest::didSaveThemeWithID(std::string const& themeID)
{
    if (auto builder = m_builder.lock())
        builder->didSaveThemeWithID(themeID);
}

void DesignerViewControllerRequest::didFailSavingTheme()
{
    if (auto builder = m_builder.lock())
        builder->didFailSavingTheme();
}
