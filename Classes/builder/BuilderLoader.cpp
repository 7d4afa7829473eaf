/*
 * Loads what the builder screen needs and goes on only once all of it is in. `load` builds the
 * application list at once; for an edited theme it then asks the service for that theme's data.
 * Each part sets its own flag and calls `didFinishLoadingBuilder`, which waits for the list and
 * any needed data. A failed data request shows an alert, and dismissing that alert runs
 * `onCancel`.
 */
#include "BuilderLoader.h"

#include "Classes/builder/apps/BuilderApplicationList.h"

#include "Classes/core/ServiceDocuments.h"
#include "Classes/core/DataSource.h"

BuilderLoader::BuilderLoader(std::optional<std::string> editingTheme)
    : m_editingTheme(std::move(editingTheme))
{
}

void BuilderLoader::load(std::shared_ptr<DataSourceDelegate> const& sender)
{
    m_iconsList = BuilderApplicationList::installedApplications();
    // The list is built synchronously, so its completion runs before any data request goes out.
    didFinishLoadingApps();
    // For a new theme, the completion above has already finished the load.
    if (m_editingTheme)
        DataSource::sharedDataSource().getThemeJSON(sender, *m_editingTheme);
}

void BuilderLoader::didFinishLoadingApps()
{
    BuilderApplicationList::sort(m_iconsList);
    m_didLoadIcons = true;
    didFinishLoadingBuilder();
}

void BuilderLoader::didGetThemeJSON(PublishedTheme const& theme)
{
    m_document->setPublishedData(theme.data);
    m_didLoadData = true;
    didFinishLoadingBuilder();
}

void BuilderLoader::didFailGettingThemeJSON(std::string const& message)
{
    auto alert = std::make_shared<platform::AlertView>("Error", message, weak_from_this(), "OK");
    alert->setTag(kLoadErrorAlertTag);
    alert->show();
}

void BuilderLoader::didFinishLoadingBuilder()
{
    // An edited theme finishes on whichever of its two parts arrives last.
    if (!m_didLoadIcons || (m_editingTheme && !m_didLoadData))
        return;
    // The ordering step needs the published data, so it waits until everything is in.
    BuilderApplicationList::putThemeApplicationsFirst(m_iconsList, m_document->publishedData());
    m_isLoaded = true;
    if (onFinishLoading)
        onFinishLoading();
}

void BuilderLoader::alertViewDidDismiss(platform::AlertView& alert, int)
{
    if (alert.tag() != kLoadErrorAlertTag)
        return;
    if (onCancel)
        onCancel();
}
