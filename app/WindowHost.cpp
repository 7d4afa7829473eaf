#include "WindowHost.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemSounds.h"
#include "platform/ui/URLOpener.h"

#include <SDL.h>

#include <iostream>

using namespace platform;

namespace {

// Spinners and other clock-driven drawing refresh at least this often.
constexpr double kIdleRedraw = 0.1;
constexpr double kFrameWait = 1.0 / 60;

}

WindowHost::WindowHost(TouchDriver& driver)
    : m_driver(driver)
    , m_scale(Screen::scale())
{
}

WindowHost::~WindowHost()
{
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

bool WindowHost::open()
{
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "quorvalent: cannot open a window: " << SDL_GetError() << "\n";
        return false;
    }
    // Sound is a nicety: without an audio device the app runs silent.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        std::cerr << "quorvalent: no sound: " << SDL_GetError() << "\n";
    Rect screen = Screen::bounds();
    int width = int(screen.width() * m_scale);
    int height = int(screen.height() * m_scale);
    m_window = SDL_CreateWindow("Quorvalent", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    if (m_window)
        m_renderer = SDL_CreateRenderer(m_window, -1, 0);
    if (m_renderer)
        m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!m_texture) {
        std::cerr << "quorvalent: cannot open a window: " << SDL_GetError() << "\n";
        return false;
    }
    SDL_StartTextInput();
    SDL_EventState(SDL_DROPTEXT, SDL_ENABLE);
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    SystemSounds::shared().setPlayer([this](std::filesystem::path const& file) { playSound(file.c_str()); });
    URLOpener::shared().setHandler([](std::string const& url) { return URLOpener::openWithDesktop(url); });
    Pasteboard::general().setOnChange([](std::string const& text) { SDL_SetClipboardText(text.c_str()); });
    draw();
    return true;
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
    auto window = m_driver.window();
    if (!window || !m_texture)
        return;
    auto image = Renderer::render(*window, m_scale);
    m_lastDraw = RunLoop::main().now();
    if (!image)
        return;
    auto pixels = image->argbPixels();
    SDL_UpdateTexture(m_texture, nullptr, pixels.data(), image->pixelWidth() * 4);
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
    SDL_RenderPresent(m_renderer);
}

void WindowHost::handleEvents(bool& changed, bool& open)
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            open = false;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) {
                m_mouseDown = true;
                m_driver.touchDown({ event.button.x / m_scale, event.button.y / m_scale });
                changed = true;
            }
            break;
        case SDL_MOUSEMOTION:
            if (m_mouseDown) {
                m_driver.touchMove({ event.motion.x / m_scale, event.motion.y / m_scale });
                changed = true;
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && m_mouseDown) {
                m_mouseDown = false;
                m_driver.touchUp({ event.button.x / m_scale, event.button.y / m_scale });
                changed = true;
            }
            break;
        case SDL_TEXTINPUT:
            m_driver.type(event.text.text);
            changed = true;
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
                m_driver.pressReturn();
                changed = true;
            } else if (event.key.keysym.sym == SDLK_BACKSPACE) {
                m_driver.deleteBackward();
                changed = true;
            } else if (event.key.keysym.sym == SDLK_v && (event.key.keysym.mod & KMOD_CTRL) && SDL_HasClipboardText()) {
                char* text = SDL_GetClipboardText();
                m_driver.type(text);
                SDL_free(text);
                changed = true;
            }
            break;
        case SDL_DROPTEXT:
        case SDL_DROPFILE:
            // An address dropped on the window reaches the app as one opened
            // from elsewhere on the handset (a deep link, say).
            if (event.drop.file) {
                Application::shared().openURL(event.drop.file);
                SDL_free(event.drop.file);
                changed = true;
            }
            break;
        case SDL_WINDOWEVENT:
            changed = true;
            break;
        default:
            break;
        }
    }
}

bool WindowHost::pumpOnce(bool forceDraw)
{
    bool changed = forceDraw;
    bool open = true;
    handleEvents(changed, open);
    if (!open)
        return false;
    RunLoop::main().runUntil([] { return false; }, kFrameWait);
    double now = RunLoop::main().now();
    if (changed || m_driver.screenNeedsDrawing() || now - m_lastDraw > kIdleRedraw)
        draw();
    return true;
}

void WindowHost::run()
{
    while (pumpOnce()) {
    }
}
