// Which themes are installed: the registry keeps the list; the data source
// tells the screen that waits for it.
#include "DataSource.h"

std::vector<platform::Json> DataSource::getInstalledThemes()
{
    auto themes = m_installedThemes.scan();
    if (auto receiver = themeRecognizeDelegate())
        receiver->didRecognizeNewThemes();
    return themes;
}

void DataSource::refreshInstalledThemes()
{
    m_installedThemes.refresh();
    if (auto receiver = themeRecognizeDelegate())
        receiver->didRecognizeNewThemes();
}

void DataSource::recognizeThemeAtPath(std::string const& path)
{
    m_installedThemes.recognize(path);
    if (auto receiver = themeRecognizeDelegate())
        receiver->didRecognizeNewThemes();
}

bool DataSource::removeInstalledTheme(std::string const& themeID)
{
    return m_installedThemes.remove(themeID);
}
