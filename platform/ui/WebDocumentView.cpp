#include "WebDocumentView.h"

#include "Screen.h"

#include "platform/graphics/Painter.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/net/HttpRequest.h"

#include <litehtml/litehtml.h>
#include <litehtml/url.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

// What every page starts from, before its own style: the usual look of
// HTML's elements. Script and style contents are never shown.
constexpr char const* kMasterStyleSheet = R"CSS(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset,
h1, h2, h3, h4, h5, h6, noframes, ol, p, ul, center, dir, hr, menu, pre,
header, footer, nav, section, article, aside, main, figure, figcaption { display: block; }
head, script, style, title, meta, link, noscript, template { display: none; }
html { color: black; background-color: white; }
body { margin: 8px; line-height: normal; }
p, dl, blockquote, pre, ul, ol { margin-top: 1em; margin-bottom: 1em; }
h1 { font-size: 2em; margin: 0.67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: 0.75em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: 0.83em 0; font-weight: bold; }
h4 { margin: 1.12em 0; font-weight: bold; }
h5 { font-size: 0.83em; margin: 1.5em 0; font-weight: bold; }
h6 { font-size: 0.75em; margin: 1.67em 0; font-weight: bold; }
b, strong, th { font-weight: bold; }
i, em, cite, var, address { font-style: italic; }
pre, code, kbd, samp, tt { font-family: monospace; }
pre { white-space: pre; }
small { font-size: 0.83em; }
big { font-size: 1.17em; }
sub { vertical-align: sub; font-size: 0.83em; }
sup { vertical-align: super; font-size: 0.83em; }
center { text-align: center; }
blockquote { margin-left: 40px; margin-right: 40px; }
ul, ol, dir, menu { padding-left: 40px; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
li { display: list-item; }
dd { margin-left: 40px; }
hr { border: 1px inset; margin: 0.5em auto; }
a[href] { color: #0000ee; text-decoration: underline; cursor: pointer; }
img { display: inline-block; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
tr { display: table-row; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
td, th { display: table-cell; padding: 1px; vertical-align: inherit; }
caption { display: table-caption; text-align: center; }
br { display: block; }
)CSS";

Color colourOf(litehtml::web_color const& colour)
{
    return Color::rgb(colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, colour.alpha / 255.0);
}

Rect rectOf(litehtml::position const& position)
{
    return { double(position.x), double(position.y), double(position.width), double(position.height) };
}

bool startsWithScheme(std::string_view address)
{
    auto colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    return std::all_of(address.begin(), address.begin() + colon, [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
}

struct PageFont {
    Font font;
    unsigned decoration { 0 };
    double ascent { 0 };
};

}

// The part of the page that litehtml talks to: it measures and draws text,
// pictures, backgrounds and borders, and hands style sheets and link taps
// back to the view.
class WebDocumentView::Container final : public litehtml::document_container {
public:
    explicit Container(WebDocumentView& view)
        : m_view(view)
    {
        m_context.load_master_stylesheet(kMasterStyleSheet);
    }

    litehtml::context m_context;
    litehtml::document::ptr m_document;
    Painter* m_painter { nullptr };

    litehtml::uint_ptr create_font(char const*, int size, int weight, litehtml::font_style italic, unsigned int decoration, litehtml::font_metrics* metrics) override
    {
        auto font = std::make_unique<PageFont>();
        font->font = Font { double(std::max(size, 1)), weight >= 600, italic == litehtml::fontStyleItalic };
        font->decoration = decoration;
        double const lineHeight = TextMeasurer::shared().lineHeight(font->font);
        font->ascent = std::round(lineHeight * 0.8);
        if (metrics) {
            metrics->height = int(std::ceil(lineHeight));
            metrics->ascent = int(font->ascent);
            metrics->descent = metrics->height - metrics->ascent;
            metrics->x_height = int(std::round(font->font.size * 0.55));
            // Spaces are drawn only where a line runs under or through them.
            metrics->draw_spaces = decoration != 0;
        }
        auto* handle = font.get();
        m_fonts.push_back(std::move(font));
        return reinterpret_cast<litehtml::uint_ptr>(handle);
    }

    void delete_font(litehtml::uint_ptr handle) override
    {
        std::erase_if(m_fonts, [&](auto const& font) { return reinterpret_cast<litehtml::uint_ptr>(font.get()) == handle; });
    }

    int text_width(char const* text, litehtml::uint_ptr handle) override
    {
        return int(std::ceil(TextMeasurer::shared().widthOf(text, fontOf(handle).font)));
    }

    void draw_text(litehtml::uint_ptr, char const* text, litehtml::uint_ptr handle, litehtml::web_color colour, litehtml::position const& position) override
    {
        if (!m_painter)
            return;
        PageFont const& font = fontOf(handle);
        Rect const box = rectOf(position);
        m_painter->drawText(text, font.font, { box.x(), box.y(), box.width() + font.font.size, box.height() }, colourOf(colour), { TextAlignment::Left, LineBreakMode::Clip, 1 });
        if (font.decoration & litehtml::font_decoration_underline)
            m_painter->fill(Rect { box.x(), box.y() + font.ascent + 1, box.width(), 1 }, colourOf(colour));
        if (font.decoration & litehtml::font_decoration_linethrough)
            m_painter->fill(Rect { box.x(), box.y() + font.ascent * 0.65, box.width(), 1 }, colourOf(colour));
    }

    int pt_to_px(int points) const override { return points * 96 / 72; }
    int get_default_font_size() const override { return 16; }
    char const* get_default_font_name() const override { return Font::kFamily; }

    void draw_list_marker(litehtml::uint_ptr, litehtml::list_marker const& marker) override
    {
        if (!m_painter)
            return;
        Rect const box = rectOf(marker.pos);
        if (marker.marker_type == litehtml::list_style_type_square) {
            m_painter->fill(box, colourOf(marker.color));
            return;
        }
        Path dot;
        dot.arc({ box.x() + box.width() / 2, box.y() + box.height() / 2 }, std::min(box.width(), box.height()) / 2, 0, 2 * std::numbers::pi);
        m_painter->fill(dot, colourOf(marker.color));
    }

    void load_image(char const* source, char const* base, bool) override
    {
        m_view.fetchPicture(absolute(source, base));
    }

    void get_image_size(char const* source, char const* base, litehtml::size& size) override
    {
        size = {};
        if (auto picture = m_view.pictureAt(absolute(source, base))) {
            size.width = int(std::round(picture->size().width));
            size.height = int(std::round(picture->size().height));
        }
    }

    void draw_background(litehtml::uint_ptr, litehtml::background_paint const& background) override
    {
        if (!m_painter)
            return;
        if (background.color.alpha > 0)
            m_painter->fill(rectOf(background.clip_box), colourOf(background.color));
        if (background.image.empty())
            return;
        auto picture = m_view.pictureAt(absolute(background.image.c_str(), background.baseurl.c_str()));
        if (!picture)
            return;
        m_painter->save();
        m_painter->clip(rectOf(background.clip_box));
        m_painter->drawImage(*picture, { double(background.position_x), double(background.position_y), double(background.image_size.width), double(background.image_size.height) });
        m_painter->restore();
    }

    void draw_borders(litehtml::uint_ptr, litehtml::borders const& borders, litehtml::position const& position, bool) override
    {
        if (!m_painter)
            return;
        Rect const box = rectOf(position);
        auto side = [&](litehtml::border const& border, Rect const& rect) {
            if (border.width > 0 && border.style != litehtml::border_style_none && border.style != litehtml::border_style_hidden)
                m_painter->fill(rect, colourOf(border.color));
        };
        side(borders.top, { box.x(), box.y(), box.width(), double(borders.top.width) });
        side(borders.bottom, { box.x(), box.maxY() - borders.bottom.width, box.width(), double(borders.bottom.width) });
        side(borders.left, { box.x(), box.y(), double(borders.left.width), box.height() });
        side(borders.right, { box.maxX() - borders.right.width, box.y(), double(borders.right.width), box.height() });
    }

    void set_caption(char const* caption) override { m_view.m_title = caption ? caption : ""; }

    void set_base_url(char const* base) override
    {
        if (base && *base)
            m_view.m_baseAddress = absolute(base, nullptr);
    }

    void link(std::shared_ptr<litehtml::document> const&, litehtml::element::ptr const&) override { }

    void on_anchor_click(char const* address, litehtml::element::ptr const&) override
    {
        if (address && *address)
            m_view.m_tappedLink = absolute(address, nullptr);
    }

    void set_cursor(char const*) override { }

    void transform_text(litehtml::tstring& text, litehtml::text_transform transform) override
    {
        if (text.empty())
            return;
        switch (transform) {
        case litehtml::text_transform_uppercase:
            std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
            return;
        case litehtml::text_transform_lowercase:
            std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            return;
        case litehtml::text_transform_capitalize:
            text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
            return;
        default:
            return;
        }
    }

    void import_css(litehtml::tstring& text, litehtml::tstring const& address, litehtml::tstring& base) override
    {
        std::string const sheet = absolute(address.c_str(), base.c_str());
        auto found = m_view.m_styleSheets.find(sheet);
        if (found == m_view.m_styleSheets.end()) {
            if (std::find(m_view.m_missingStyleSheets.begin(), m_view.m_missingStyleSheets.end(), sheet) == m_view.m_missingStyleSheets.end())
                m_view.m_missingStyleSheets.push_back(sheet);
            return;
        }
        text = found->second;
        base = sheet;
    }

    // Overflow clipping is left out: every box draws whole.
    void set_clip(litehtml::position const&, litehtml::border_radiuses const&, bool, bool) override { }
    void del_clip() override { }

    void get_client_rect(litehtml::position& client) const override
    {
        client = { 0, 0, int(m_view.bounds().width()), int(Screen::bounds().height()) };
    }

    std::shared_ptr<litehtml::element> create_element(char const*, litehtml::string_map const&, std::shared_ptr<litehtml::document> const&) override
    {
        return nullptr;
    }

    void get_media_features(litehtml::media_features& media) const override
    {
        Rect const screen = Screen::bounds();
        media.type = litehtml::media_type_screen;
        media.width = int(m_view.bounds().width());
        media.height = int(screen.height());
        media.device_width = int(screen.width());
        media.device_height = int(screen.height());
        media.color = 8;
        media.color_index = 0;
        media.monochrome = 0;
        media.resolution = 96;
    }

    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override
    {
        language = "en";
        culture = "";
    }

    // Against `base` when given, else the page's address.
    std::string absolute(char const* address, char const* base) const
    {
        std::string const reference = address ? address : "";
        if (startsWithScheme(reference))
            return reference;
        std::string const from = base && *base ? absolute(base, nullptr) : m_view.m_baseAddress;
        if (from.empty())
            return reference;
        return litehtml::resolve(litehtml::url(from), litehtml::url(reference)).string();
    }

private:
    PageFont const& fontOf(litehtml::uint_ptr handle) const
    {
        static PageFont const fallback { Font::system(16), 0, 13 };
        for (auto const& font : m_fonts) {
            if (reinterpret_cast<litehtml::uint_ptr>(font.get()) == handle)
                return *font;
        }
        return fallback;
    }

    WebDocumentView& m_view;
    std::vector<std::unique_ptr<PageFont>> m_fonts;
};

WebDocumentView::WebDocumentView()
    : m_container(std::make_unique<Container>(*this))
{
    setBackgroundColor(Color::whiteColor());
}

WebDocumentView::~WebDocumentView()
{
    for (auto const& request : m_pictureRequests)
        request->cancel();
    // The page's elements hand their fonts back to the container as they go.
    m_container->m_document.reset();
}

void WebDocumentView::showPage(std::string const& html, std::string const& baseAddress, std::map<std::string, std::string> const& styleSheets)
{
    m_container->m_document.reset();
    m_title.clear();
    m_baseAddress = baseAddress;
    m_styleSheets = styleSheets;
    m_missingStyleSheets.clear();
    m_tappedLink.reset();
    m_container->m_document = litehtml::document::createFromUTF8(html.c_str(), m_container.get(), &m_container->m_context);
    layOut();
}

void WebDocumentView::clear()
{
    showPage({}, {}, {});
}

std::string WebDocumentView::resolve(std::string_view address) const
{
    return m_container->absolute(std::string(address).c_str(), nullptr);
}

std::string WebDocumentView::text() const
{
    litehtml::tstring text;
    if (m_container->m_document && m_container->m_document->root())
        m_container->m_document->root()->get_text(text);
    return text;
}

std::optional<Rect> WebDocumentView::frameOfLink(std::string_view text) const
{
    if (!m_container->m_document)
        return std::nullopt;
    std::vector<litehtml::element::ptr> pending { m_container->m_document->root() };
    while (!pending.empty()) {
        auto element = pending.back();
        pending.pop_back();
        if (!element)
            continue;
        char const* tag = element->get_tagName();
        if (tag && std::string_view(tag) == "a" && element->get_attr("href")) {
            litehtml::tstring inside;
            element->get_text(inside);
            if (inside.find(text) != std::string::npos)
                return rectOf(element->get_placement());
        }
        for (int index = int(element->get_children_count()) - 1; index >= 0; --index)
            pending.push_back(element->get_child(index));
    }
    return std::nullopt;
}

void WebDocumentView::setFrame(Rect const& frame)
{
    bool const widthChanged = frame.width() != bounds().width();
    View::setFrame(frame);
    if (widthChanged && m_container->m_document)
        layOut();
}

void WebDocumentView::layOut()
{
    double height = 0;
    if (auto const& document = m_container->m_document) {
        document->render(int(bounds().width()));
        height = document->height();
    }
    if (height != bounds().height()) {
        Rect frame = this->frame();
        frame.size.height = height;
        View::setFrame(frame);
        if (onLayoutChanged)
            onLayoutChanged();
    }
    setNeedsDisplay();
}

void WebDocumentView::draw(Painter& painter, Rect const& rect)
{
    View::draw(painter, rect);
    auto const& document = m_container->m_document;
    if (!document)
        return;
    litehtml::position clip { int(rect.x()), int(rect.y()), int(std::ceil(rect.width())), int(std::ceil(rect.height())) };
    m_container->m_painter = &painter;
    document->draw(reinterpret_cast<litehtml::uint_ptr>(&painter), 0, 0, &clip);
    m_container->m_painter = nullptr;
}

void WebDocumentView::touchesBegan(Touch const& touch)
{
    if (!m_container->m_document)
        return;
    Point const point = locationOf(touch);
    litehtml::position::vector redraw;
    m_tappedLink.reset();
    m_container->m_document->on_lbutton_down(int(point.x), int(point.y), int(point.x), int(point.y), redraw);
    setNeedsDisplay();
}

void WebDocumentView::touchesEnded(Touch const& touch)
{
    if (!m_container->m_document)
        return;
    Point const point = locationOf(touch);
    litehtml::position::vector redraw;
    m_container->m_document->on_lbutton_up(int(point.x), int(point.y), int(point.x), int(point.y), redraw);
    setNeedsDisplay();
    // The page may be replaced by the link's, so it is followed only once
    // litehtml has finished with this one.
    auto tapped = std::exchange(m_tappedLink, std::nullopt);
    if (tapped && onLinkActivated)
        onLinkActivated(*tapped);
}

void WebDocumentView::touchesCancelled(Touch const&)
{
    if (!m_container->m_document)
        return;
    litehtml::position::vector redraw;
    m_container->m_document->on_mouse_leave(redraw);
    m_tappedLink.reset();
    setNeedsDisplay();
}

void WebDocumentView::fetchPicture(std::string const& address)
{
    if (address.empty() || m_pictures.contains(address))
        return;
    m_pictures[address] = nullptr;
    auto request = HttpRequest::create(address);
    // Decoded on the client's thread; read on the main loop once the answer
    // is posted there.
    auto decoded = std::make_shared<std::shared_ptr<Image>>();
    request->processResponse = [decoded](HttpRequest& answered) {
        if (answered.response().isSuccessStatus())
            *decoded = Image::decode(answered.response().body);
    };
    std::weak_ptr<WebDocumentView> weakSelf = std::static_pointer_cast<WebDocumentView>(shared_from_this());
    request->onFinished = [weakSelf, address, decoded](std::shared_ptr<HttpRequest> const&) {
        if (auto self = weakSelf.lock())
            self->pictureArrived(address, *decoded);
    };
    m_pictureRequests.push_back(request);
    request->start();
}

std::shared_ptr<Image> WebDocumentView::pictureAt(std::string const& address) const
{
    auto found = m_pictures.find(address);
    return found == m_pictures.end() ? nullptr : found->second;
}

void WebDocumentView::pictureArrived(std::string const& address, std::shared_ptr<Image> picture)
{
    if (!picture)
        return;
    m_pictures[address] = std::move(picture);
    layOut();
}

}
