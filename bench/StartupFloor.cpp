// startup_floor FILE: the floor of the start-up benchmark. It starts SDL,
// draws one frame of the app's screen size at scale 2 with cairo and pango
// (a bar, a text and a few rows) and writes it as a PNG, then says
// "shot FILE" as the app's script runner does.
// startup_floor --window: the floor of the window's start-up. It opens an
// SDL window of the size the app takes on this display (the screen's shape,
// as large as fits), draws the same frame at that scale with cairo and pango
// straight into the window's pixels, shows it and says "shown".
#include <SDL.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 568;

void drawFrame(cairo_surface_t* surface, double scale)
{
    cairo_t* context = cairo_create(surface);
    cairo_scale(context, scale, scale);
    cairo_set_source_rgb(context, 1, 1, 1);
    cairo_paint(context);
    PangoLayout* layout = pango_cairo_create_layout(context);
    PangoFontDescription* font = pango_font_description_from_string("Sans Bold 18px");
    pango_layout_set_font_description(layout, font);
    for (int row = 0; row < 8; ++row) {
        cairo_set_source_rgb(context, 0.9, 0.9, 0.9);
        cairo_rectangle(context, 10, 72 + 60 * row, 64, 43);
        cairo_fill(context);
        pango_layout_set_text(layout, "Featured Theme", -1);
        cairo_set_source_rgb(context, 0.2, 0.2, 0.2);
        cairo_move_to(context, 88, 72 + 60 * row);
        pango_cairo_show_layout(context, layout);
    }
    cairo_set_source_rgb(context, 0.1, 0.1, 0.1);
    cairo_rectangle(context, 0, kHeight - 49, kWidth, 49);
    cairo_fill(context);
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(context);
    cairo_surface_flush(surface);
}

int writeShot(char const* file)
{
    if (SDL_Init(SDL_INIT_EVENTS) != 0)
        return 1;
    constexpr double kScale = 2;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWidth * kScale), int(kHeight * kScale));
    drawFrame(surface, kScale);
    bool const written = cairo_surface_write_to_png(surface, file) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    SDL_Quit();
    if (!written)
        return 1;
    std::printf("shot %s\n", file);
    std::fflush(stdout);
    return 0;
}

int showWindow()
{
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return 1;
    SDL_Rect usable { 0, 0, kWidth * 2, kHeight * 2 };
    SDL_GetDisplayUsableBounds(0, &usable);
    double const fit = std::min({ 2.0, double(usable.w) / kWidth, double(usable.h) / kHeight });
    int const width = int(std::floor(kWidth * fit));
    int const height = int(std::floor(kHeight * fit));
    SDL_Window* window = SDL_CreateWindow("Floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_HIDDEN);
    SDL_Surface* pixels = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!pixels || pixels->format->BytesPerPixel != 4)
        return 1;
    SDL_ShowWindow(window);
    // Straight into the window's pixels, the cheapest way there is.
    SDL_LockSurface(pixels);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels->pixels), CAIRO_FORMAT_ARGB32, width, height, pixels->pitch);
    drawFrame(surface, fit);
    cairo_surface_destroy(surface);
    SDL_UnlockSurface(pixels);
    SDL_UpdateWindowSurface(window);
    std::printf("shown\n");
    std::fflush(stdout);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: startup_floor FILE | startup_floor --window\n");
        return 2;
    }
    if (std::strcmp(argv[1], "--window") == 0)
        return showWindow();
    return writeShot(argv[1]);
}
