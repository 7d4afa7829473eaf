#pragma once

#include "Classes/builder/apps/ApplicationEntry.h"
#include "ThemeEditsDocument.h"

#include "Classes/core/DataSourceDelegate.h"
#include "platform/ui/AlertView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the builder screen shows and edits, and its loading: the application
// list, the theme edits document and, for a theme the user published
// before, that theme's data from the service. The builder shows its grid
// only once the list is built and, for an edited theme, the data is there.
//
// The builder screen is the sender of the data request (so that a sign-in
// shows over it) and hands its answers on to didGetThemeJSON and
// didFailGettingThemeJSON.
class BuilderLoader : public platform::AlertViewDelegate, public std::enable_shared_from_this<BuilderLoader> {
public:
    static constexpr int kLoadErrorAlertTag = 1;

    // A new theme without an id; a published theme of the user with its id.
    explicit BuilderLoader(std::optional<std::string> editingTheme = std::nullopt);

    // Enables the builder's tabs, reloads its grid, stops its spinner and
    // shows the grid.
    std::function<void()> onFinishLoading;
    // The builder's Cancel, run when the load-error alert is dismissed.
    std::function<void()> onCancel;

    // Builds and sorts the list at once; for an edited theme, then asks the
    // service for its data with `sender` as the sender.
    void load(std::shared_ptr<DataSourceDelegate> const& sender);
    void didFinishLoadingApps();
    // The `data` of the service's answer.
    void didGetThemeJSON(PublishedTheme const& theme);
    void didFailGettingThemeJSON(std::string const& message);
    // Goes on only when everything is there.
    void didFinishLoadingBuilder();

    void alertViewDidDismiss(platform::AlertView& alert, int index) override;

    std::optional<std::string> const& editingTheme() const { return m_editingTheme; }
    std::vector<ApplicationEntry> const& iconsList() const { return m_iconsList; }
    ThemeEditsDocument& document() { return *m_document; }
    ThemeEditsDocument const& document() const { return *m_document; }
    // The same document for the New Theme form, which adds its `meta` to it
    // rather than to a copy.
    std::shared_ptr<ThemeEditsDocument> const& sharedDocument() const { return m_document; }
    bool didLoadIcons() const { return m_didLoadIcons; }
    bool didLoadData() const { return m_didLoadData; }
    // Whether the grid has been shown.
    bool isLoaded() const { return m_isLoaded; }

private:
    std::optional<std::string> m_editingTheme;
    std::vector<ApplicationEntry> m_iconsList;
    std::shared_ptr<ThemeEditsDocument> m_document { std::make_shared<ThemeEditsDocument>() };
    bool m_didLoadIcons { false };
    bool m_didLoadData { false };
    bool m_isLoaded { false };
};
