#pragma once

#include "Color.h"
#include "Font.h"
#include "Geometry.h"
#include "Image.h"
#include "Path.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

struct _cairo;

namespace platform {

struct TextStyle {
    TextAlignment alignment { TextAlignment::Left };
    LineBreakMode lineBreak { LineBreakMode::TailTruncation };
    // 0 allows any number of lines.
    int lines { 1 };
};

struct Shadow {
    Color color;
    Point offset;
    // Roughly: text shadows soften by this many points.
    double blur { 0 };
};

// The one drawing surface the toolkit sees. Coordinates are points; the
// painter's owner sets the pixel scale.
class Painter {
public:
    // Made by the graphics layer (ImageCanvas) around a drawing context.
    explicit Painter(_cairo* context);

    void save();
    void restore();
    void translate(double dx, double dy);
    void scale(double sx, double sy);
    void clip(Rect const& rect);
    // The rectangle's edges taken to the nearest pixel: where a scale puts
    // them between pixels, a clip would otherwise make cairo mask every
    // drawing inside it along the way, and edges that fall on pixels are
    // what a screen of whole pixels a point shows.
    void clipToPixels(Rect const& rect);
    void clip(Path const& path);

    // Everything drawn until endLayer() is composited at once with `alpha`.
    void beginLayer(double alpha);
    void endLayer();

    void fill(Rect const& rect, Color const& color);
    void fill(Path const& path, Color const& color);
    void stroke(Path const& path, Color const& color, double lineWidth);

    // Stretched into `rect`; a stretchable image keeps its caps.
    void drawImage(Image const& image, Rect const& rect, InterpolationQuality quality = InterpolationQuality::Default, double alpha = 1);
    // The same with `tint` laid over the picture's own pixels only (a
    // pressed button's darker picture).
    void drawTintedImage(Image const& image, Rect const& rect, Color const& tint, InterpolationQuality quality = InterpolationQuality::Default);
    // Repeats the image at its point size over `rect`, tiles anchored at the
    // current origin.
    void drawImagePattern(Image const& image, Rect const& rect);

    // Lays the text out from the top of `rect`, wrapping at its width; the
    // text as it may be laid out (platform::shownText), as TextMeasurer
    // measures it.
    void drawText(std::string_view text, Font const& font, Rect const& rect, Color const& color, TextStyle const& style = {});
    // Applies to drawText until cleared.
    void setTextShadow(std::optional<Shadow> shadow) { m_textShadow = shadow; }

    _cairo* context() const { return m_context; }

private:
    void drawTextOnce(std::string_view text, Font const& font, Rect const& rect, Color const& color, TextStyle const& style);

    _cairo* m_context;
    std::optional<Shadow> m_textShadow;
    std::vector<double> m_layerAlphas;
};

}
