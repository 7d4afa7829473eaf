// theme-service --settings FILE --port N --push-port M [--db FILE]
//               [--data DIR | --catalogue-dir DIR] [--generated-themes N]
//               [--stop-with-parent]
// theme-service --draw-catalogue DIR
//
// The local theme service on 127.0.0.1. It prints one line, "listening on
// http://127.0.0.1:PORT/", once it takes requests. With --stop-with-parent it
// ends when the process that started it has gone, so that a test that crashed
// leaves no service behind. --generated-themes adds N featured themes after the
// demo ones, for measuring long lists. --draw-catalogue draws the demo catalogue's
// pictures and archives into DIR and ends; a later start given that folder
// with --catalogue-dir only reads it.

#include "DemoCatalogue.h"
#include "ThemeService.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: theme-service --settings FILE --port N --push-port M [--db FILE] [--data DIR | --catalogue-dir DIR] [--generated-themes N] [--stop-with-parent]\n"
                         "       theme-service --draw-catalogue DIR\n");
    return 2;
}

bool parseWholeNumber(char const* text, long most, int& number)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (!end || end == text || *end != '\0' || value < 0 || value > most)
        return false;
    number = static_cast<int>(value);
    return true;
}

bool parsePort(char const* text, int& port)
{
    return parseWholeNumber(text, 65535, port);
}

// "build/catalogue/" names the folder "catalogue", as "build/catalogue" does;
// the drawing is made beside it, so a relative name is made absolute first.
// Empty when the text names no folder.
std::filesystem::path folderArgument(char const* text)
{
    std::error_code error;
    std::filesystem::path folder = std::filesystem::absolute(text, error).lexically_normal();
    if (error || *text == '\0')
        return {};
    return folder.has_filename() ? folder : folder.parent_path();
}

int drawCatalogue(std::filesystem::path const& folder)
{
    std::string error;
    if (!theme_service::DemoCatalogue::draw(folder, &error)) {
        std::fprintf(stderr, "theme-service: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

theme_service::ThemeService* runningService = nullptr;

void stopOnSignal(int)
{
    if (runningService)
        runningService->stop();
}

}

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--draw-catalogue") {
        auto folder = folderArgument(argv[2]);
        return folder.empty() || folder == folder.root_path() ? usage() : drawCatalogue(folder);
    }

    theme_service::ServiceOptions options;
    options.dataFolder = QV_THEME_SERVICE_DEFAULT_DATA;
    bool havePort = false;
    bool stopWithParent = false;
    for (int index = 1; index < argc; ++index) {
        std::string argument = argv[index];
        if (argument == "--stop-with-parent") {
            stopWithParent = true;
            continue;
        }
        if (index + 1 >= argc)
            return usage();
        char const* value = argv[++index];
        if (argument == "--settings")
            options.settingsFile = value;
        else if (argument == "--port")
            havePort = parsePort(value, options.port);
        else if (argument == "--push-port") {
            if (!parsePort(value, options.pushPort))
                return usage();
        } else if (argument == "--db")
            options.databaseFile = value;
        else if (argument == "--data")
            options.dataFolder = value;
        else if (argument == "--generated-themes") {
            int count = 0;
            if (!parseWholeNumber(value, theme_service::DemoCatalogue::kMostGeneratedThemes, count))
                return usage();
            options.generatedThemes = count;
        } else if (argument == "--catalogue-dir") {
            options.catalogueFolder = folderArgument(value);
            if (options.catalogueFolder.empty())
                return usage();
        } else
            return usage();
    }
    if (options.settingsFile.empty() || !havePort)
        return usage();

    theme_service::ThemeService service(options);
    std::string error;
    if (!service.start(&error)) {
        std::fprintf(stderr, "theme-service: %s\n", error.c_str());
        return 1;
    }
    runningService = &service;
    std::signal(SIGTERM, stopOnSignal);
    std::signal(SIGINT, stopOnSignal);
    if (stopWithParent) {
        std::thread([&service, parent = ::getppid()] {
            while (::getppid() == parent)
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            service.stop();
        }).detach();
    }
    std::printf("listening on http://127.0.0.1:%d/\n", service.port());
    std::fflush(stdout);
    service.run();
    runningService = nullptr;
    return 0;
}
