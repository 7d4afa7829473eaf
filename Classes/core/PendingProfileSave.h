#pragma once

#include "DataSource.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Image;
}

// A profile save takes two requests, the avatar's upload and then the text
// edits. The save is written down when the user asks for it and forgotten
// once the service has both, so that an app ended between the two finishes
// the save at its next start instead of leaving the profile half edited.
class PendingProfileSave final : public UploadRequestDelegate, public std::enable_shared_from_this<PendingProfileSave> {
public:
    static constexpr char const* kFile = "/private/var/mobile/Library/Quorvalent/PendingProfileSave.json";
    static constexpr char const* kAvatarFile = "/private/var/mobile/Library/Quorvalent/PendingProfileAvatar.png";

    struct Edits {
        std::string username;
        std::string fullname;
        std::string aboutMe;
        std::string location;
        std::string website;
        bool privateAccount { false };
    };

    // Written down as the user presses Save; the avatar when one was picked.
    static void begin(std::string const& userID, Edits const& edits, platform::Image const* avatar);
    // The service has the avatar: a later start sends only the text.
    static void avatarSaved();
    // The service has it all, or the user gave the save up.
    static void forget();
    static bool isPending();

    // Sends what is left of a save that an earlier run began for the user
    // signed in now; one at a time.
    static void resume();

    void uploadRequestFinished(std::shared_ptr<platform::HttpRequest> const& request) override;
    void uploadRequestFailed(std::shared_ptr<platform::HttpRequest> const& request) override;

private:
    void uploadAvatar(platform::Image const& avatar);
    void sendEdits();

    std::shared_ptr<platform::HttpRequest> m_request;
};
