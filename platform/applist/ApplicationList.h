#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One installed application as the handset's application list knows it.
struct InstalledApplication {
    std::string displayIdentifier;
    std::string displayName;
    std::vector<std::string> tags;
    // The real path of the ".app" folder.
    std::filesystem::path bundlePath;
    // The bundle's own icon picture, the sharpest named by its Info.plist
    // (or the customary "Icon.png") that is there; empty when none is.
    std::filesystem::path iconFile;
    bool isWebApplication { false };
    bool isSystemApplication { false };
};

// The handset's list of installed applications: the system applications in
// "/Applications" and the App Store ones in the containers of
// "/private/var/mobile/Applications", read from their Info.plist files
// (binary or XML). The display identifier is the bundle identifier; the
// first application found under an identifier keeps it. Web clips carry
// identifiers under "com.apple.webapp" and are marked as web applications.
class ApplicationList {
public:
    static ApplicationList& sharedInstance();

    static constexpr char const* kSystemApplicationsFolder = "/Applications";
    static constexpr char const* kContainersFolder = "/private/var/mobile/Applications";

    // Every installed application, read afresh: display identifier to
    // display name.
    std::map<std::string, std::string> applications() const;
    // The same applications with everything the list knows of them, system
    // applications first, each folder in name order.
    std::vector<InstalledApplication> installedApplications() const;
    std::optional<InstalledApplication> application(std::string const& displayIdentifier) const;
};

}
