// Puts about thirty application bundles of our own on a demo handset, so
// that the theme builder has applications to give icons: system ones in
// "/Applications" and App Store ones each in a container of their own, each
// with an Info.plist (binary or XML, as handsets have both) and an icon
// drawn here.
//
//     demo-apps HANDSET_ROOT
#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/ImageCanvas.h"
#include "platform/graphics/Path.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

using namespace platform;

namespace {

// One entry per bundle to write; folder names the ".app" folder and fills both CFBundleName and
// CFBundleExecutable, while hue picks the icon colour through hueColor.
struct DemoApplication {
    char const* identifier;
    char const* name;
    char const* folder;
    // Degrees on the colour wheel; 205 for Safari lands in the blue-to-cyan sector of hueColor.
    double hue;
    // URL schemes; only a non-empty list adds a CFBundleURLTypes entry to Info.plist.
    std::vector<char const*> schemes;
    // Written as SBAppTags only when non-empty, as for the "hidden" Activation entry.
    std::vector<char const*> tags;
};

// The handset's own applications; the home screen and a hidden one show
// that the builder leaves them out.
std::vector<DemoApplication> const kSystemApplications {
    { "com.apple.mobilesafari", "Safari", "MobileSafari", 205, { "http", "https" }, {} },
    { "com.apple.mobilemail", "Mail", "MobileMail", 215, { "mailto", "message" }, {} },
    { "com.apple.mobilephone", "Phone", "MobilePhone", 120, { "tel" }, {} },
    { "com.apple.MobileSMS", "Messages", "MobileSMS", 100, { "sms" }, {} },
    { "com.apple.mobilecal", "Calendar", "MobileCal", 0, {}, {} },
    { "com.apple.mobileslideshow", "Photos", "MobileSlideShow", 45, { "photos-redirect" }, {} },
    { "com.apple.camera", "Camera", "Camera", 240, {}, {} },
    { "com.apple.Maps", "Maps", "Maps", 90, { "maps" }, {} },
    { "com.apple.weather", "Weather", "Weather", 195, {}, {} },
    { "com.apple.mobiletimer", "Clock", "MobileTimer", 0.5, {}, {} },
    { "com.apple.mobilenotes", "Notes", "MobileNotes", 50, { "mobilenotes" }, {} },
    { "com.apple.reminders", "Reminders", "Reminders", 30, { "x-apple-reminder" }, {} },
    { "com.apple.stocks", "Stocks", "Stocks", 260, {}, {} },
    { "com.apple.gamecenter", "Game Center", "GameCenter", 300, { "gamecenter" }, {} },
    { "com.apple.Preferences", "Settings", "Preferences", 220, { "prefs" }, {} },
    { "com.apple.AppStore", "App Store", "AppStore", 210, { "itms-apps" }, {} },
    { "com.apple.MobileStore", "iTunes", "MobileStore", 280, { "itms" }, {} },
    { "com.apple.mobileipod", "Music", "MobileMusicPlayer", 25, { "music" }, {} },
    { "com.apple.videos", "Videos", "Videos", 230, { "videos" }, {} },
    { "com.apple.MobileAddressBook", "Contacts", "MobileAddressBook", 35, {}, {} },
    { "com.apple.calculator", "Calculator", "Calculator", 20, {}, {} },
    { "com.apple.compass", "Compass", "Compass", 10, {}, {} },
    { "com.apple.VoiceMemos", "Voice Memos", "VoiceMemos", 340, {}, {} },
    { "com.quorvalent.Quorvalent2", "Quorvalent", "Quorvalent", 160, { "quorvalent" }, {} },
    { "com.apple.springboard", "SpringBoard", "SpringBoard", 0, {}, {} },
    { "com.apple.DataActivation", "Activation", "DataActivation", 0, {}, { "hidden" } },
};

// Each of these goes in its own numbered container folder, not in "/Applications".
std::vector<DemoApplication> const kStoreApplications {
    { "com.facebook.Facebook", "Facebook", "Facebook", 222, { "fb", "fbauth" }, {} },
    { "com.atebits.Tweetie2", "Twitter", "Twitter", 198, { "twitter", "tweetie" }, {} },
    { "com.burbn.instagram", "Instagram", "Instagram", 20, { "instagram" }, {} },
    { "com.skype.skype", "Skype", "Skype", 200, { "skype" }, {} },
    { "net.whatsapp.WhatsApp", "WhatsApp", "WhatsApp", 135, { "whatsapp" }, {} },
    { "com.rovio.angrybirds", "Angry Birds", "AngryBirds", 5, {}, {} },
    { "com.spotify.client", "Spotify", "Spotify", 140, { "spotify" }, {} },
    { "com.getdropbox.Dropbox", "Dropbox", "Dropbox", 210, { "db-demo" }, {} },
    { "com.evernote.iPhone.Evernote", "Evernote", "Evernote", 110, { "evernote" }, {} },
    { "com.example.eclair", "éclair", "Eclair", 330, {}, {} },
};

// Turns a hue into a colour at fixed saturation and the given brightness, picking the 60-degree
// sector and then blending each channel toward grey.
Color hueColor(double hue, double value)
{
    // h runs 0 up to 6; for hue 205 it is about 3.417, so the switch takes sector 3.
    double const h = std::fmod(hue, 360) / 60;
    // x is the rising or falling channel within the sector; for h 3.417 it is 1 - |1.417 - 1|,
    // about 0.583.
    double const x = 1 - std::fabs(std::fmod(h, 2) - 1);
    double r = 0, g = 0, b = 0;
    switch (int(h)) {
    case 0:
        r = 1, g = x;
        break;
    case 1:
        r = x, g = 1;
        break;
    case 2:
        g = 1, b = x;
        break;
    case 3:
        g = x, b = 1;
        break;
    case 4:
        r = x, b = 1;
        break;
    default:
        r = 1, b = x;
        break;
    }
    double const saturation = 0.65;
    // Pulls each channel 35% toward white before scaling by value; with value 0.78 and hue 205
    // this gives about (0.273, 0.569, 0.78).
    auto mix = [&](double c) { return value * (1 - saturation + saturation * c); };
    return Color::rgb(mix(r), mix(g), mix(b));
}

// A 57-point icon: a coloured square with a lighter top and the name's first
// letter, at the given scale.
bool writeIcon(DemoApplication const& application, std::filesystem::path const& file, double scale)
{
    ImageCanvas canvas(Size { 57, 57 }, scale);
    if (!canvas.isValid())
        return false;
    auto& painter = canvas.painter();
    Rect const bounds { 0, 0, 57, 57 };
    painter.fill(Path::roundedRect(bounds, 10), hueColor(application.hue, 0.78));
    // A translucent white rounded rect over the top 28 points only, so the upper half looks
    // lighter.
    painter.fill(Path::roundedRect(Rect { 0, 0, 57, 28 }, 10), Color::white(1, 0.18));
    std::string_view const name(application.name);
    // The first letter may take several UTF-8 bytes, so continuation bytes (10xxxxxx) are counted
    // in; for "éclair" the two bytes of "é" give letterLength 2 rather than splitting the
    // character.
    std::size_t letterLength = 1;
    while (letterLength < name.size() && (static_cast<unsigned char>(name[letterLength]) & 0xC0) == 0x80)
        ++letterLength;
    // substr clamps to the string's size, so an empty name yields an empty letter.
    std::string const letter(name.substr(0, letterLength));
    painter.drawText(letter, Font::boldSystem(30), Rect { 0, 10, 57, 40 }, Color::whiteColor(), TextStyle { TextAlignment::Center });
    auto picture = canvas.finish();
    // Fails if the canvas gives no picture or the PNG can't be written.
    return picture && picture->writePNG(file);
}

// Copies C strings into a property-list array, keeping their order.
PlistValue texts(std::vector<char const*> const& values)
{
    PlistValue::Array array;
    for (auto const* value : values)
        array.emplace_back(value);
    return array;
}

// Creates the bundle folder, then writes Info.plist and the two icon sizes into it.
bool writeBundle(DemoApplication const& application, std::filesystem::path const& bundle, PlistFormat format)
{
    if (!files::createFolder(bundle))
        return false;
    PlistDictionary info;
    info.set("CFBundleIdentifier", application.identifier);
    info.set("CFBundleDisplayName", application.name);
    info.set("CFBundleName", application.folder);
    info.set("CFBundleExecutable", application.folder);
    info.set("CFBundleIconFiles", texts({ "Icon.png", "Icon@2x.png" }));
    if (!application.schemes.empty()) {
        PlistDictionary type;
        type.set("CFBundleURLName", application.identifier);
        type.set("CFBundleURLSchemes", texts(application.schemes));
        // CFBundleURLTypes is an array holding one dictionary that groups every scheme under the
        // bundle identifier.
        info.set("CFBundleURLTypes", PlistValue::Array { PlistValue(std::move(type)) });
    }
    if (!application.tags.empty())
        info.set("SBAppTags", texts(application.tags));
    // The && chain stops at the first failure, so a failed plist skips both icons and the folder
    // may be left half filled.
    return writePropertyList(bundle / "Info.plist", PlistValue(std::move(info)), format) && writeIcon(application, bundle / "Icon.png", 1)
        && writeIcon(application, bundle / "Icon@2x.png", 2);
}

}

int main(int argc, char** argv)
{
    // Exit code 2 for wrong usage, 1 for a write failure, 0 when every bundle is written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo-apps HANDSET_ROOT\n");
        return 2;
    }
    // The root is set first, before either loop builds paths with handsetPath.
    HandsetRoot::set(argv[1]);
    // index runs on across both lists, so the format alternates XML, binary, XML through all
    // bundles; with 26 system entries the first store bundle gets index 26 and XML.
    int index = 0;
    for (auto const& application : kSystemApplications) {
        auto const bundle = handsetPath("/Applications") / (std::string(application.folder) + ".app");
        if (!writeBundle(application, bundle, index++ % 2 ? PlistFormat::Binary : PlistFormat::Xml)) {
            std::fprintf(stderr, "demo-apps: could not write %s\n", bundle.c_str());
            return 1;
        }
    }
    for (auto const& application : kStoreApplications) {
        char container[64];
        // Pads index to 12 digits to finish the container name; index 26 gives
        // "...-8000-000000000026", so each store bundle gets its own folder.
        std::snprintf(container, sizeof container, "6A1B2C3D-0000-4000-8000-%012d", index);
        auto const bundle = handsetPath("/private/var/mobile/Applications") / container / (std::string(application.folder) + ".app");
        // index++ is read here after it has named the container, so the folder number and the
        // format come from the same value.
        if (!writeBundle(application, bundle, index++ % 2 ? PlistFormat::Binary : PlistFormat::Xml)) {
            std::fprintf(stderr, "demo-apps: could not write %s\n", bundle.c_str());
            return 1;
        }
    }
    return 0;
}
