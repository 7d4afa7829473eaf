#include "WindowHost.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageMemoryCache.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Application.h"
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

WindowHost::WindowHost(std::shared_ptr<Window> window)
    : m_window(window)
    , m_drawingScale(Screen::scale())
{
}

WindowHost::~WindowHost()
{
    // First, and waiting for a wake-up another thread is giving: none may
    // reach the window once it begins to go.
    RunLoop::main().setWakeHandler(nullptr);
    SystemSounds::shared().setPlayer(nullptr);
    URLOpener::shared().setHandler(nullptr);
    Pasteboard::general().setOnChange(nullptr);
    m_sound.reset();
    if (m_frame)
        SDL_FreeSurface(m_frame);
    if (m_sdlWindow)
        SDL_DestroyWindow(m_sdlWindow);
    SDL_Quit();
}

std::shared_ptr<Window> WindowHost::window() const
{
    if (auto window = m_window.lock())
        return window;
    return Window::keyWindow();
}

bool WindowHost::startVideo()
{
    // The window's pixels go to the display as they are (shared memory with
    // the X server): SDL would otherwise pass them through OpenGL, which on a
    // software driver took more of a core than drawing the frame, and costs
    // the driver's loading at start.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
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
    if (!startVideo()) {
        std::cerr << "quorvalent: cannot open a window: " << SDL_GetError() << "\n";
        return false;
    }
    Size screen = Screen::bounds().size;
    Size size = fittedSize(screen, Screen::scale(), { 1e9, 1e9 });
    SDL_Rect usable { 0, 0, 0, 0 };
    bool knowsDisplay = SDL_GetDisplayUsableBounds(0, &usable) == 0;
    if (knowsDisplay)
        size = fittedSize(screen, Screen::scale(), { double(usable.w), double(usable.h) });
    m_sdlWindow = SDL_CreateWindow("Quorvalent", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, int(size.width), int(size.height),
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!m_sdlWindow) {
        std::cerr << "quorvalent: cannot open a window: " << SDL_GetError() << "\n";
        return false;
    }
    // The title bar and frame come out of the same usable room.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (knowsDisplay && SDL_GetWindowBordersSize(m_sdlWindow, &top, &left, &bottom, &right) == 0 && (top || bottom || left || right)) {
        Size framed = fittedSize(screen, Screen::scale(), { double(usable.w - left - right), double(usable.h - top - bottom) });
        if (!(framed == size)) {
            size = framed;
            SDL_SetWindowSize(m_sdlWindow, int(size.width), int(size.height));
            SDL_SetWindowPosition(m_sdlWindow, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
    }
    SDL_SetWindowMinimumSize(m_sdlWindow, int(screen.width * kSmallestScale), int(screen.height * kSmallestScale));
    placeScreen(int(size.width), int(size.height));
    if (!SDL_GetWindowSurface(m_sdlWindow)) {
        std::cerr << "quorvalent: cannot open a window: " << SDL_GetError() << "\n";
        return false;
    }
    SDL_ShowWindow(m_sdlWindow);
    SDL_StartTextInput();
    SDL_EventState(SDL_DROPTEXT, SDL_ENABLE);
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    // Answers from the network arrive on the run loop from other threads;
    // each ends the window's wait so that they are handled at once.
    m_wait.watch(m_sdlWindow);
    RunLoop::main().setWakeHandler([wait = &m_wait] { wait->wake(); });
    SystemSounds::shared().setPlayer([this](std::filesystem::path const& file) { m_sound->play(file); });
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
    m_forceDraw = true;
    // Thumbnails shown smaller than the handset would show them need only
    // that share of the pictures' memory.
    ImageMemoryCache::shared()->setShownScale(m_drawingScale, Screen::scale());
}

Point WindowHost::screenPoint(int x, int y) const
{
    return { (x - m_screenArea.x()) / m_drawingScale, (y - m_screenArea.y()) / m_drawingScale };
}

void WindowHost::setFrameLog(std::FILE* file)
{
    m_frameLog = file;
}

void WindowHost::draw()
{
    auto const start = std::chrono::steady_clock::now();
    showFrame();
    if (!m_frameLog)
        return;
    auto const end = std::chrono::steady_clock::now();
    std::fprintf(m_frameLog, "%.6f %.6f\n", std::chrono::duration<double>(start.time_since_epoch()).count(),
        std::chrono::duration<double>(end - start).count());
    std::fflush(m_frameLog);
}

// The frame is drawn straight into the window's own pixels and handed over
// as it is: no texture, no copy, and no graphics driver to load at start
// (under a software one, that driver's threads took more than our drawing).
// Only what changed is drawn again and handed over (a spinner turning is
// its own square), unless the window's pixels are new or the window was
// uncovered, resized or showed another tree.
void WindowHost::showFrame()
{
    bool whole = m_forceDraw || m_drawsWholeFrames;
    m_forceDraw = false;
    auto window = this->window();
    SDL_Surface* surface = m_sdlWindow ? SDL_GetWindowSurface(m_sdlWindow) : nullptr;
    if (!window || !surface)
        return;
    SDL_Rect const area { int(m_screenArea.x()), int(m_screenArea.y()), int(m_screenArea.width()), int(m_screenArea.height()) };
    SDL_Rect const visible { std::max(area.x, 0), std::max(area.y, 0), std::min(area.w, surface->w - std::max(area.x, 0)),
        std::min(area.h, surface->h - std::max(area.y, 0)) };
    if (visible.w <= 0 || visible.h <= 0)
        return;
    whole = whole || surface != m_drawnSurface || window != m_drawnWindow.lock();
    // Cairo's pixels are 32-bit words with red, green and blue in the low
    // three bytes: the window takes them as they are when its format is
    // the same, else through a frame of our own.
    bool const direct = surface->format->BytesPerPixel == 4 && surface->format->Rmask == 0xFF0000 && surface->format->Gmask == 0xFF00
        && surface->format->Bmask == 0xFF;
    if (!direct && (!m_frame || m_frame->w != visible.w || m_frame->h != visible.h)) {
        if (m_frame)
            SDL_FreeSurface(m_frame);
        m_frame = SDL_CreateRGBSurfaceWithFormat(0, visible.w, visible.h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (m_frame)
            SDL_SetSurfaceBlendMode(m_frame, SDL_BLENDMODE_NONE);
        whole = true;
    }
    if (!direct && !m_frame)
        return;
    std::optional<std::vector<Rect>> damage = ScreenUpdates::damage(*window);
    if (whole)
        damage.reset();
    // Changes made while drawing are seen apart from those before it.
    ScreenUpdates::didDraw();
    if (whole) {
        // The dark margins beside a screen that keeps its shape.
        Uint32 const black = SDL_MapRGB(surface->format, 0, 0, 0);
        SDL_Rect const margins[] { { 0, 0, surface->w, visible.y }, { 0, visible.y + visible.h, surface->w, surface->h - visible.y - visible.h },
            { 0, visible.y, visible.x, visible.h }, { visible.x + visible.w, visible.y, surface->w - visible.x - visible.w, visible.h } };
        for (auto const& margin : margins) {
            if (margin.w > 0 && margin.h > 0)
                SDL_FillRect(surface, &margin, black);
        }
    }
    if (direct && SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return;
    auto drawInto = [&](std::optional<std::vector<Rect>> const& areas) {
        if (direct) {
            auto* pixels
                = static_cast<unsigned char*>(surface->pixels) + std::size_t(visible.y) * std::size_t(surface->pitch) + std::size_t(visible.x) * 4;
            return Renderer::drawFrameInto(*window, m_drawingScale, pixels, visible.w, visible.h, surface->pitch, areas);
        }
        return Renderer::drawFrameInto(
            *window, m_drawingScale, static_cast<unsigned char*>(m_frame->pixels), m_frame->w, m_frame->h, m_frame->pitch, areas);
    };
    std::vector<PixelRect> drawn = drawInto(damage);
    // A view that lays itself out as it draws sets what it then paints:
    // those changes are on the picture already where they fell within what
    // was drawn; elsewhere the whole frame is drawn again at once.
    if (damage && ScreenUpdates::hasChanges() && !ScreenUpdates::changesLieWithin(*damage)) {
        damage.reset();
        drawn = drawInto(damage);
    }
    if (direct && SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    ScreenUpdates::didDraw();
    m_drawnSurface = surface;
    m_drawnWindow = window;
    if (!direct) {
        for (auto const& pixels : drawn) {
            SDL_Rect source { pixels.x, pixels.y, pixels.width, pixels.height };
            SDL_Rect target { visible.x + pixels.x, visible.y + pixels.y, pixels.width, pixels.height };
            SDL_BlitSurface(m_frame, &source, surface, &target);
        }
    }
    if (!damage) {
        SDL_UpdateWindowSurface(m_sdlWindow);
        return;
    }
    std::vector<SDL_Rect> shown;
    for (auto const& pixels : drawn)
        shown.push_back({ visible.x + pixels.x, visible.y + pixels.y, pixels.width, pixels.height });
    if (!shown.empty())
        SDL_UpdateWindowSurfaceRects(m_sdlWindow, shown.data(), int(shown.size()));
}

// One notch of the wheel moves a list by about a row's worth of a finger's
// drag; a wheel turned towards the user (or flipped) scrolls down the list.
double WindowHost::wheelDistance(SDL_Event const& event)
{
    double notches = event.wheel.preciseY != 0 ? event.wheel.preciseY : event.wheel.y;
    if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
        notches = -notches;
    return notches * kWheelNotch;
}

void WindowHost::handleEvent(SDL_Event const& event)
{
    switch (event.type) {
    case SDL_QUIT:
        close();
        return;
    case SDL_WINDOWEVENT:
        handleWindowEvent(event);
        return;
    case SDL_KEYDOWN:
        handleKey(event);
        return;
    case SDL_DROPTEXT:
    case SDL_DROPFILE:
        if (event.drop.file) {
            if (auto window = this->window())
                window->drop(event.drop.file, event.type == SDL_DROPFILE);
            SDL_free(event.drop.file);
        }
        return;
    default:
        break;
    }
    auto window = this->window();
    if (!window)
        return;
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) {
            m_mouseDown = true;
            window->touchDown(screenPoint(event.button.x, event.button.y));
        }
        break;
    case SDL_MOUSEMOTION:
        if (m_mouseDown)
            window->touchMove(screenPoint(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && m_mouseDown) {
            m_mouseDown = false;
            window->touchUp(screenPoint(event.button.x, event.button.y));
        }
        break;
    case SDL_MOUSEWHEEL:
        window->scrollWheel(screenPoint(event.wheel.mouseX, event.wheel.mouseY), wheelDistance(event));
        break;
    case SDL_MULTIGESTURE: {
        // Fingers spreading or closing on a touchpad zoom what lies under
        // the pointer.
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        window->zoom(screenPoint(x, y), std::exp(double(event.mgesture.dDist) * kPinchStrength));
        break;
    }
    case SDL_TEXTINPUT:
        window->type(event.text.text);
        break;
    default:
        break;
    }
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
        return;
    }
    auto window = this->window();
    if (!window)
        return;
    if (key == SDLK_ESCAPE) {
        window->pressEscape();
    } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        window->pressReturn();
    } else if (key == SDLK_TAB) {
        window->focusNextField();
    } else if (key == SDLK_BACKSPACE) {
        window->deleteBackward();
    } else if (control && key == SDLK_v && SDL_HasClipboardText()) {
        char* text = SDL_GetClipboardText();
        window->paste(text);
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
    if (m_sdlWindow)
        SDL_HideWindow(m_sdlWindow);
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

double WindowHost::sleepTime() const
{
    if (m_forceDraw || ScreenUpdates::hasChanges())
        return 0;
    double sleep = kLongestSleep;
    double timer = RunLoop::main().secondsUntilNextTimer();
    if (timer >= 0)
        sleep = std::min(sleep, timer);
    if (auto window = this->window()) {
        if (auto frame = ScreenUpdates::frameInterval(*window))
            sleep = std::min(sleep, *frame);
    }
    return sleep;
}

void WindowHost::pumpEvents(double sleep)
{
    SDL_Event event;
    int milliseconds = int(std::ceil(sleep * 1000));
    if (m_wait.next(event, milliseconds)) {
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
    auto window = this->window();
    if (m_forceDraw || (window && window->needsDrawing()))
        draw();
    return true;
}
