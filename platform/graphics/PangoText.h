#pragma once

// Private to the graphics layer: one way to lay text out, shared by drawing
// and measuring so that both agree.

#include "Font.h"
#include "Painter.h"

#include <pango/pangocairo.h>

#include <string_view>

namespace platform {

// A layout for `text` at `width` points (no wrapping when width <= 0), from
// this thread's cache of recent layouts. The caller releases it with
// g_object_unref and does not change it.
PangoLayout* makeTextLayout(cairo_t* context, std::string_view text, Font const& font, double width, TextStyle const& style);
// The same, always made anew.
PangoLayout* newTextLayout(cairo_t* context, std::string_view text, Font const& font, double width, TextStyle const& style);

}
