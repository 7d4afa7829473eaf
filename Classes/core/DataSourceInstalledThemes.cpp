// Which themes are installed: the registry keeps the list; the data source
// tells the screen that waits for it.
#include "DataSource.h"
#include "InstalledThemeRegistry.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WorkQueue.h"

std::vector<Theme> DataSource::getInstalledThemes()
{
    m_installedThemes->refresh();
    auto themes = *m_installedThemes->themes();
    if (auto receiver = themeRecognizeDelegate())
        receiver->didRecognizeNewThemes();
    return themes;
}

bool DataSource::installedThemesKnown() const { return m_installedThemes->isKnown(); }

std::map<std::string, std::string>& DataSource::recognizedInstalledThemes() { return m_installedThemes->recognized(); }

std::shared_ptr<std::vector<Theme> const> DataSource::installedThemeRecords() const { return m_installedThemes->themes(); }

void DataSource::refreshInstalledThemes()
{
    m_installedThemes->refresh();
    if (auto receiver = themeRecognizeDelegate())
        receiver->didRecognizeNewThemes();
}

void DataSource::scanInstalledThemesInBackground()
{
    checkInstalledThemesInBackground(nullptr);
}

void DataSource::checkInstalledThemesInBackground(std::function<void(bool changed)> done)
{
    if (m_installedCheckRunning) {
        m_installedCheckAgain = true;
        if (done)
            m_nextInstalledCheckWaiters.push_back(std::move(done));
        return;
    }
    if (done)
        m_installedCheckWaiters.push_back(std::move(done));
    m_installedCheckRunning = true;
    startInstalledCheck();
}

void DataSource::startInstalledCheck()
{
    // The worker gets copies and a handle: nothing of ours is touched off
    // the main loop.
    std::weak_ptr<DataSource> weakSelf = weak_from_this();
    auto const answer = platform::RunLoop::main().handle();
    platform::WorkQueue::shared().post([weakSelf, answer, known = m_installedThemes->knownFolders(), changesThen = m_installedThemes->changes()] {
        auto scanned = std::make_shared<std::vector<InstalledThemeRegistry::ScannedFolder>>(InstalledThemeRegistry::readThemesFolder(known));
        answer.post([weakSelf, scanned, changesThen] {
            auto self = weakSelf.lock();
            if (self)
                self->tookInInstalledCheck(std::move(*scanned), changesThen);
        });
    });
}

void DataSource::tookInInstalledCheck(std::vector<ScannedThemeFolder> scanned, std::uint64_t changesThen)
{
    m_installedCheckRunning = false;
    bool const firstScan = !m_installedThemes->isKnown();
    bool const changed = m_installedThemes->takeInCheck(std::move(scanned), changesThen) || firstScan;
    if (changed) {
        if (auto receiver = themeRecognizeDelegate())
            receiver->didRecognizeNewThemes();
    }
    auto waiters = std::exchange(m_installedCheckWaiters, {});
    if (std::exchange(m_installedCheckAgain, false)) {
        auto next = std::exchange(m_nextInstalledCheckWaiters, {});
        m_installedCheckWaiters = next;
        m_installedCheckRunning = true;
        // Who asked while this check ran waits for the next one, but sees
        // what this one found now: the first reading of thousands of
        // folders is not held back for a second look at them. That look
        // starts once the main loop has shown what they were told (the rows
        // drawn), not in competition with it.
        if (changed) {
            for (auto& waiter : next)
                waiter(true);
        }
        std::weak_ptr<DataSource> weakSelf = weak_from_this();
        platform::RunLoop::main().post([weakSelf] {
            if (auto self = weakSelf.lock())
                self->startInstalledCheck();
        });
    }
    for (auto& waiter : waiters)
        waiter(changed);
}

void DataSource::recognizeThemeAtPath(std::string const& path)
{
    m_installedThemes->recognize(path);
    if (auto receiver = themeRecognizeDelegate())
        receiver->didRecognizeNewThemes();
}

bool DataSource::removeInstalledTheme(std::string const& themeID)
{
    return m_installedThemes->remove(themeID);
}
