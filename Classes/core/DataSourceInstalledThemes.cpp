// Which themes are installed: the registry keeps the list; the data source
// tells the screen that waits for it.
#include "DataSource.h"
#include "RecordReading.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WorkQueue.h"

std::vector<Theme> DataSource::getInstalledThemes()
{
    platform::Json const records(m_installedThemes.scan());
    if (auto receiver = themeRecognizeDelegate())
        receiver->didRecognizeNewThemes();
    return records::list<Theme>(&records);
}

void DataSource::refreshInstalledThemes()
{
    m_installedThemes.refresh();
    if (auto receiver = themeRecognizeDelegate())
        receiver->didRecognizeNewThemes();
}

void DataSource::scanInstalledThemesInBackground()
{
    std::weak_ptr<DataSource> weakSelf = weak_from_this();
    platform::WorkQueue::shared().post([weakSelf] {
        auto scanned = std::make_shared<std::vector<InstalledThemeRegistry::ScannedFolder>>(InstalledThemeRegistry::readThemesFolder());
        platform::RunLoop::main().post([weakSelf, scanned] {
            auto self = weakSelf.lock();
            if (!self || !self->m_installedThemes.takeInFirstScan(std::move(*scanned)))
                return;
            if (auto receiver = self->themeRecognizeDelegate())
                receiver->didRecognizeNewThemes();
        });
    });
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
