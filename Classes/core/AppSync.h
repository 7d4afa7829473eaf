#pragma once

#include "platform/net/FormBody.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Tells the service which applications the handset has, so that the desktop
// web site can build themes for it. The regular way asks the user once, then
// on every activation scans the application folders, writes the list into
// the documents folder and uploads it to the sync address; staff can also
// send the handset's application list through the builder's sync action.
class AppSync final {
public:
    static AppSync& shared();
    // Test-only: the next shared() is a new instance.
    static void resetForTesting();

    // The documents folder of the handset's app, and the list's file in it:
    // JSON text, whatever the extension says.
    static constexpr char const* kDocumentsFolder = "/private/var/mobile/Documents";
    static constexpr char const* kDocumentName = "QuorvalentApps.plist";
    static constexpr char const* kSystemApplicationsFolder = "/Applications";
    static constexpr char const* kContainersFolder = "/private/var/mobile/Applications";

    static constexpr char const* kPromptTitle = "App Syncing";
    static constexpr char const* kPromptMessage = "Quorvalent will sync your iOS apps with the desktop website to make theming building easier.";

    void initiateSync();
    void loadApps();
    void bundleSync();

    // The lists themselves are in AppSyncLists.h.

    static std::filesystem::path documentPath();
    static std::string syncAddress();
    // MD5 over "key=..&t=..&<name>=<value>&nonce=.." and the signing secret.
    static std::string signature(std::string const& token, std::string const& name, std::string const& value, std::string const& nonce);
    std::string generateNonce(std::string const& token) const;
    platform::FormBody signedSyncForm(std::string const& name, std::string const& value) const;

private:
    static std::shared_ptr<AppSync>& instance();
    void showPrompt();
    // Button 1 allows the sync, button 0 does not.
    void answerPrompt(std::uint64_t prompt, int buttonIndex);
    void postPermissionAnswer(bool allowed);
    void upload(std::string const& documentText);

    // The prompt open now (0 for none): only its answer counts.
    std::uint64_t m_openPrompt { 0 };
    std::uint64_t m_promptsShown { 0 };
};
