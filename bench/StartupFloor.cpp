// startup_floor FILE: the floor of the start-up benchmark. It starts SDL,
// draws one frame of the app's screen size at scale 2 with cairo and pango
// (a bar, a text and a few rows) and writes it as a PNG, then says
// "shot FILE" as the app's script runner does.
#include <SDL.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: startup_floor FILE\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_EVENTS) != 0)
        return 1;
    constexpr double kScale = 2;
    constexpr int kWidth = 320;
    constexpr int kHeight = 568;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWidth * kScale), int(kHeight * kScale));
    cairo_t* context = cairo_create(surface);
    cairo_scale(context, kScale, kScale);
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
    bool const written = cairo_surface_write_to_png(surface, argv[1]) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    SDL_Quit();
    if (!written)
        return 1;
    std::printf("shot %s\n", argv[1]);
    std::fflush(stdout);
    return 0;
}
