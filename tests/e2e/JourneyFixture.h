#pragma once

// A journey: the real program, headless, started as often as the journey
// needs on one fresh handset root, with the local theme service and the
// push host on free ports. Each start runs a script of what a person does;
// what the program printed and the texts of its shots are kept for the
// check that no secret ever shows. With QV_GALLERY set to a folder, every
// screen, alert and sheet met is shot at two pixels a point into it.

#include "PushedAppFixture.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/SecureStore.h"
#include "platform/foundation/Settings.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace e2e_testing {

class JourneyFixture : public PushedAppFixture {
protected:
    static constexpr int kScreenHeight = 568;

    void adjustSettings(platform::Json& settings) override
    {
        settings["screen_height"] = kScreenHeight;
        settings["screen_scale"] = 2;
    }

    // The journeys' own account, whose password no screen or answer could
    // hold by chance (the demo account's is an everyday word).
    static constexpr char const* kName = "hail_storm";
    static constexpr char const* kPassword = "H@il & Sleet 9";

    void SetUp() override
    {
        PushedAppFixture::SetUp();
        if (HasFatalFailure())
            return;
        platform::Json const answer = client->postFields(
            client->signedPairs({ { "action", "register" }, { "u", kName }, { "p", kPassword }, { "email", "hail@example.org" } }, std::nullopt));
        ASSERT_TRUE(answer.contains("success")) << answer.dump();
        storeSessionOf(*client, kName, kPassword);
        client->control("/test/journal/clear");
    }

    // What this process made of the app (its data source, its stored
    // session, the settings) goes as between any two tests.
    void TearDown() override { platform::resetAllForTesting(std::make_shared<platform::SteadyClock>()); }

    // As on a handset where nobody has signed in yet.
    static void forgetSession()
    {
        auto& store = platform::SecureStore::shared();
        for (auto const* name : { "userID", "username", "userIcon", "verify", "token" })
            ASSERT_TRUE(store.set(name, ""));
    }

    // The program's arguments besides the settings and the script.
    std::vector<std::string> startArguments(bool signIn) const
    {
        std::vector<std::string> arguments { testing_support::quorvalentProgram().string(), "--headless", "--settings", settingsFile().string() };
        if (signIn)
            arguments.push_back("--sign-in");
        if (std::getenv("QV_GALLERY"))
            arguments.push_back("--shoot-every-screen");
        return arguments;
    }

    // One start of the program under `script`, named `part` within the
    // journey; answers its exit status and puts what it printed into
    // `printed`.
    int runPart(std::string const& part, std::string const& script, std::string& printed, bool signIn = true)
    {
        auto const shots = shotsOf(part);
        std::ofstream(folder / (part + ".script")) << script;
        std::string command = "timeout 150";
        for (auto const& argument : startArguments(signIn))
            command += " '" + argument + "'";
        command += " --script '" + (folder / (part + ".script")).string() + "' --shots '" + shots.string() + "' > '"
            + (folder / (part + ".output")).string() + "' 2>&1";
        int status = testing_support::runShell(command);
        printed = output(part + ".output");
        m_parts.push_back(part);
        keepForTheGallery(part);
        return status;
    }

    // The same in the background, for a journey that acts from outside (the
    // desktop site, the service's faults) while the script runs.
    void startPart(AppProcess& app, std::string const& part, std::string const& script, bool signIn = true)
    {
        std::ofstream(folder / (part + ".script")) << script;
        auto arguments = startArguments(signIn);
        arguments.insert(arguments.end(), { "--script", (folder / (part + ".script")).string(), "--shots", shotsOf(part).string() });
        m_parts.push_back(part);
        ASSERT_TRUE(app.start(arguments, folder / (part + ".output")));
    }

    std::filesystem::path shotsOf(std::string const& part) const { return folder / ("shots-" + part); }
    bool hasShot(std::string const& part, std::string const& name) const { return std::filesystem::exists(shotsOf(part) / (name + ".png")); }

    // The gallery's heading over a part's shots: a sentence that says what
    // the person does there.
    void headGallery(std::string const& part, std::string heading) { m_headings[part] = std::move(heading); }

    // Copies a part's shots to $QV_GALLERY/<test>-<part>.
    void keepForTheGallery(std::string const& part) const
    {
        char const* gallery = std::getenv("QV_GALLERY");
        if (!gallery || !std::filesystem::exists(shotsOf(part)))
            return;
        auto const* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string const name = std::string(test ? test->name() : "journey") + "-" + part;
        testing_support::runShell("mkdir -p '" + std::string(gallery) + "/" + name + "' && cp -r '" + shotsOf(part).string() + "/.' '"
            + gallery + "/" + name + "'");
        // The gallery shows the parts in the order they ran, each under its
        // heading.
        auto const heading = m_headings.find(part);
        std::ofstream(std::filesystem::path(gallery) / "journeys.txt", std::ios::app)
            << name << "\t" << (heading == m_headings.end() ? name : heading->second) << "\n";
    }

    static std::vector<std::string> winterBoardThemes() { return e2e_testing::winterBoardThemes(); }

    // The actions the program asked of the service, in order.
    std::vector<std::string> actionsAsked() const
    {
        std::vector<std::string> actions;
        platform::Json const journal = client->journal();
        for (auto const& request : journal["requests"]) {
            if (auto action = fieldOf(request, "action"); !action.empty())
                actions.push_back(action);
        }
        return actions;
    }

    // Every secret the journey met: the settings' keys, secrets, salts and
    // push prefix, the passwords used, and every session token the service
    // handed out or was shown.
    std::vector<std::string> secrets(std::vector<std::string> const& passwords) const
    {
        std::vector<std::string> found = passwords;
        found.push_back(kPassword);
        auto settings = platform::parseJsonObject(platform::files::readFile(settingsFile()).value_or(""));
        for (auto const* key : { "client_key", "signing_secret", "api2_client_key", "api2_signing_secret", "verify_salt_1", "verify_salt_2", "push_prefix" }) {
            if (settings)
                found.push_back(platform::jsonTextOr(*settings, key));
        }
        found.push_back(client->token);
        platform::Json const journal = client->journal();
        for (auto const& request : journal["requests"]) {
            for (auto const* name : { "t", "token", "p", "password" })
                found.push_back(fieldOf(request, name));
        }
        std::erase_if(found, [](std::string const& secret) { return secret.size() < 4; });
        return found;
    }

    static std::string percentEncoded(std::string const& text)
    {
        static char const digits[] = "0123456789ABCDEF";
        std::string encoded;
        for (unsigned char c : text) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                encoded += char(c);
            } else {
                encoded += '%';
                encoded += digits[c >> 4];
                encoded += digits[c & 15];
            }
        }
        return encoded;
    }

    // No secret, plain or percent-encoded (with '+' for a space, too), in
    // the device log, what the program printed, or the texts of its shots.
    void expectNoSecretShows(std::vector<std::string> const& passwords) const
    {
        std::vector<std::pair<std::string, std::string>> places;
        places.emplace_back("the device log", platform::files::readFile(platform::handsetPath(platform::DeviceLog::kDefaultFile)).value_or(""));
        for (auto const& part : m_parts) {
            places.emplace_back(part + "'s output", output(part + ".output"));
            for (auto const& name : platform::files::listFolder(shotsOf(part)).value_or(std::vector<std::string> {})) {
                if (name.ends_with(".txt"))
                    places.emplace_back(part + "'s shot " + name, platform::files::readFile(shotsOf(part) / name).value_or(""));
            }
        }
        ASSERT_FALSE(places.front().second.empty()) << "the program keeps a device log";
        for (auto const& secret : secrets(passwords)) {
            std::string plusForSpace = percentEncoded(secret);
            for (std::size_t at = plusForSpace.find("%20"); at != std::string::npos; at = plusForSpace.find("%20", at))
                plusForSpace.replace(at, 3, "+");
            for (auto const& form : { secret, percentEncoded(secret), plusForSpace }) {
                for (auto const& [place, text] : places)
                    EXPECT_EQ(text.find(form), std::string::npos) << "a secret (" << form.size() << " characters) shows in " << place;
            }
        }
    }

private:
    std::vector<std::string> m_parts;
    std::map<std::string, std::string> m_headings;
};

}
