#include "WindowHost.h"

#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenUpdates.h"
#include "platform/ui/SystemSounds.h"
#include "platform/ui/URLOpener.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <iostream>

using namespace platform;

namespace {

// A window smaller than this share of the screen's points is no use.
constexpr double kSmallestScale = 0.4;

}

WindowHost::WindowHost(TouchDriver& driver)
    : m_driver(driver)
    , m_drawingScale(Screen::scale())
{
}

WindowHost::~WindowHost()
{
    RunLoop::main().setWakeHandler(nullptr);
    SystemSounds::shared().setPlayer(nullptr);
    URLOpener::shared().setHandler(nullptr);
    Pasteboard::general().setOnChange(nullptr);
    if (m_audioDevice)
        SDL_CloseAudioDevice(m_audioDevice);
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    if (m_window)
        SDL_DestroyWindow(m_window);
    SDL_Quit();
}

Size WindowHost::fittedSize(Size screen, double scale, Size room)
{
    double width = screen.width * scale;
    double height = screen.height * scale;
    double fit = std::min({ 1.0, room.width / width, room.height / height });
    return { std::floor(width * fit), std::floor(height * fit) };
}

bool WindowHost::open()
{
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "quorvalent: cannot open a window: " << SDL_GetError() << "\n";
        return false;
    }
    // Sound is a nicety: without an audio device the app runs silent.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        std::cerr << "quorvalent: no sound: " << SDL_GetError() << "\n";
    Size screen = Screen::bounds().size;
    Size size = fittedSize(screen, Screen::scale(), { 1e9, 1e9 });
    SDL_Rect usable { 0, 0, 0, 0 };
    bool knowsDisplay = SDL_GetDisplayUsableBounds(0, &usable) == 0;
    if (knowsDisplay)
        size = fittedSize(screen, Screen::scale(), { double(usable.w), double(usable.h) });
    m_window = SDL_CreateWindow("Quorvalent", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, int(size.width), int(size.height),
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (m_window)
        m_renderer = SDL_CreateRenderer(m_window, -1, 0);
    if (!m_renderer) {
        std::cerr << "quorvalent: cannot open a window: " << SDL_GetError() << "\n";
        return false;
    }
    // The title bar and frame come out of the same usable room.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (knowsDisplay && SDL_GetWindowBordersSize(m_window, &top, &left, &bottom, &right) == 0 && (top || bottom || left || right)) {
        Size framed = fittedSize(screen, Screen::scale(), { double(usable.w - left - right), double(usable.h - top - bottom) });
        if (!(framed == size)) {
            size = framed;
            SDL_SetWindowSize(m_window, int(size.width), int(size.height));
            SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
    }
    SDL_SetWindowMinimumSize(m_window, int(screen.width * kSmallestScale), int(screen.height * kSmallestScale));
    placeScreen(int(size.width), int(size.height));
    if (!m_texture) {
        std::cerr << "quorvalent: cannot open a window: " << SDL_GetError() << "\n";
        return false;
    }
    SDL_ShowWindow(m_window);
    SDL_StartTextInput();
    SDL_EventState(SDL_DROPTEXT, SDL_ENABLE);
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    // Answers from the network arrive on the run loop from other threads;
    // an event wakes the window's wait so they are handled at once.
    m_wakeEvent = SDL_RegisterEvents(1);
    if (m_wakeEvent != Uint32(-1)) {
        Uint32 wake = m_wakeEvent;
        RunLoop::main().setWakeHandler([wake] {
            SDL_Event event {};
            event.type = wake;
            SDL_PushEvent(&event);
        });
    }
    SystemSounds::shared().setPlayer([this](std::filesystem::path const& file) { playSound(file.c_str()); });
    URLOpener::shared().setHandler([](std::string const& url) { return URLOpener::openWithDesktop(url); });
    Pasteboard::general().setOnChange([](std::string const& text) { SDL_SetClipboardText(text.c_str()); });
    draw();
    return true;
}

// The screen keeps its shape in any window: as large as fits, centred, with
// the rest left dark.
void WindowHost::placeScreen(int windowWidth, int windowHeight)
{
    Size screen = Screen::bounds().size;
    m_drawingScale = std::min(windowWidth / screen.width, windowHeight / screen.height);
    double width = std::floor(screen.width * m_drawingScale);
    double height = std::floor(screen.height * m_drawingScale);
    m_screenArea = { std::floor((windowWidth - width) / 2), std::floor((windowHeight - height) / 2), width, height };
    if (!m_renderer || (m_texture && m_textureWidth == int(width) && m_textureHeight == int(height)))
        return;
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    m_textureWidth = int(width);
    m_textureHeight = int(height);
    m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, m_textureWidth, m_textureHeight);
    m_forceDraw = true;
}

Point WindowHost::screenPoint(int x, int y) const
{
    return { (x - m_screenArea.x()) / m_drawingScale, (y - m_screenArea.y()) / m_drawingScale };
}

void WindowHost::playSound(char const* file)
{
    SDL_AudioSpec format;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(file, &format, &buffer, &length))
        return;
    if (m_audioDevice)
        SDL_CloseAudioDevice(m_audioDevice);
    m_audioDevice = SDL_OpenAudioDevice(nullptr, 0, &format, nullptr, 0);
    if (m_audioDevice) {
        SDL_QueueAudio(m_audioDevice, buffer, length);
        SDL_PauseAudioDevice(m_audioDevice, 0);
    }
    SDL_FreeWAV(buffer);
}

void WindowHost::draw()
{
    m_forceDraw = false;
    auto window = m_driver.window();
    if (!window || !m_texture)
        return;
    auto image = Renderer::render(*window, m_drawingScale);
    // Views that lay themselves out as they draw set what they then paint:
    // those changes are on the picture already.
    ScreenUpdates::didDraw();
    if (!image)
        return;
    auto pixels = image->argbPixels();
    SDL_Rect source { 0, 0, std::min(image->pixelWidth(), m_textureWidth), std::min(image->pixelHeight(), m_textureHeight) };
    SDL_UpdateTexture(m_texture, &source, pixels.data(), image->pixelWidth() * 4);
    SDL_Rect target { int(m_screenArea.x()), int(m_screenArea.y()), source.w, source.h };
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_texture, &source, &target);
    SDL_RenderPresent(m_renderer);
}

// One notch of the wheel moves a list by about a row's worth of a finger's
// drag; a wheel turned towards the user (or flipped) scrolls down the list.
void WindowHost::handleWheel(SDL_Event const& event)
{
    if (m_mouseDown)
        return;
    double notches = event.wheel.preciseY != 0 ? event.wheel.preciseY : event.wheel.y;
    if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
        notches = -notches;
    m_driver.scrollWheel(screenPoint(event.wheel.mouseX, event.wheel.mouseY), notches * kWheelNotch);
}

void WindowHost::handleEvent(SDL_Event const& event)
{
    switch (event.type) {
    case SDL_QUIT:
        close();
        break;
    case SDL_WINDOWEVENT:
        handleWindowEvent(event);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) {
            m_mouseDown = true;
            m_driver.touchDown(screenPoint(event.button.x, event.button.y));
        }
        break;
    case SDL_MOUSEMOTION:
        if (m_mouseDown)
            m_driver.touchMove(screenPoint(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && m_mouseDown) {
            m_mouseDown = false;
            m_driver.touchUp(screenPoint(event.button.x, event.button.y));
        }
        break;
    case SDL_MOUSEWHEEL:
        handleWheel(event);
        break;
    case SDL_TEXTINPUT:
        m_driver.type(event.text.text);
        break;
    case SDL_KEYDOWN:
        handleKey(event);
        break;
    case SDL_DROPTEXT:
    case SDL_DROPFILE:
        if (event.drop.file) {
            handleDrop(event.drop.file, event.type == SDL_DROPFILE);
            SDL_free(event.drop.file);
        }
        break;
    default:
        break;
    }
}

void WindowHost::handleDrop(char const* dropped, bool isFile)
{
    // A file dropped while the photo chooser shows is a picture for the
    // handset's photo folder.
    if (isFile) {
        if (auto chooser = ImagePickerController::onScreen(m_driver.presentedChain())) {
            chooser->addPictureFile(dropped);
            return;
        }
    }
    // Anything else reaches the app as an address opened from elsewhere on
    // the handset (a deep link, say).
    Application::shared().openURL(dropped);
}

void WindowHost::handleWindowEvent(SDL_Event const& event)
{
    switch (event.window.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        becomeActive();
        break;
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
        resignActive();
        break;
    case SDL_WINDOWEVENT_CLOSE:
        close();
        return;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        placeScreen(event.window.data1, event.window.data2);
        break;
    default:
        break;
    }
    // Uncovered or resized, the window shows what it held.
    m_forceDraw = true;
}

void WindowHost::handleKey(SDL_Event const& event)
{
    auto key = event.key.keysym.sym;
    bool control = event.key.keysym.mod & KMOD_CTRL;
    if (control && (key == SDLK_q || key == SDLK_w)) {
        close();
    } else if (key == SDLK_ESCAPE) {
        goBack();
    } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        m_driver.pressReturn();
    } else if (key == SDLK_TAB) {
        m_driver.focusNextField();
    } else if (key == SDLK_BACKSPACE) {
        m_driver.deleteBackward();
    } else if (control && key == SDLK_v && SDL_HasClipboardText()) {
        char* text = SDL_GetClipboardText();
        m_driver.type(text);
        SDL_free(text);
    }
}

// The window gains and loses the desktop's attention many times over; the
// application hears of each change once.
void WindowHost::becomeActive()
{
    if (Application::shared().state() == Application::State::Inactive)
        Application::shared().becomeActive();
}

void WindowHost::resignActive()
{
    if (Application::shared().state() == Application::State::Active)
        Application::shared().resignActive();
}

void WindowHost::close()
{
    if (m_closed)
        return;
    m_closed = true;
    if (m_window)
        SDL_HideWindow(m_window);
    endApplication();
}

void WindowHost::endApplication()
{
    auto& application = Application::shared();
    if (application.state() == Application::State::NotRunning)
        return;
    application.terminate();
    RunLoop::main().runUntil([] { return !HttpClient::shared().hasUnansweredRequests(); }, kLastRequestsWait);
}

// Where the handset's back button would take a person: off the top of the
// stack in front, unless an alert or a sheet waits for an answer first.
void WindowHost::goBack()
{
    if (!TouchDriver::alerts().empty() || !TouchDriver::sheets().empty())
        return;
    if (auto chooser = ImagePickerController::onScreen(m_driver.presentedChain())) {
        chooser->goBack();
        return;
    }
    auto navigation = m_driver.navigationController();
    if (!navigation || navigation->viewControllers().size() < 2 || navigation->isNavigationBarHidden())
        return;
    if (navigation->topViewController()->navigationItem().hidesBackButton())
        return;
    navigation->popViewController(true);
}

double WindowHost::sleepTime() const
{
    if (m_forceDraw || ScreenUpdates::hasChanges())
        return 0;
    double sleep = kLongestSleep;
    double timer = RunLoop::main().secondsUntilNextTimer();
    if (timer >= 0)
        sleep = std::min(sleep, timer);
    if (auto window = m_driver.window()) {
        if (auto frame = ScreenUpdates::frameInterval(*window))
            sleep = std::min(sleep, *frame);
    }
    return sleep;
}

void WindowHost::pumpEvents(double sleep)
{
    SDL_Event event;
    int milliseconds = int(std::ceil(sleep * 1000));
    if (milliseconds > 0 ? SDL_WaitEventTimeout(&event, milliseconds) : SDL_PollEvent(&event)) {
        handleEvent(event);
        while (!m_closed && SDL_PollEvent(&event))
            handleEvent(event);
    }
}

bool WindowHost::pumpOnce(bool forceDraw)
{
    m_forceDraw = m_forceDraw || forceDraw;
    return pump(0);
}

void WindowHost::run()
{
    while (pump(sleepTime())) {
    }
}

bool WindowHost::pump(double sleep)
{
    pumpEvents(sleep);
    if (m_closed)
        return false;
    RunLoop::main().runPending();
    if (m_forceDraw || m_driver.screenNeedsDrawing())
        draw();
    return true;
}
