#include "WebDocumentView.h"

#include "LayoutThread.h"
#include "PageScreening.h"
#include "Screen.h"
#include "StyleScreening.h"
#include "TableScreening.h"

#include "platform/foundation/DisplayText.h"
#include "platform/foundation/OutsideNumber.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedResets.h"
#include "platform/foundation/WorkQueue.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/net/HttpRequest.h"

#include <litehtml/litehtml.h>
#include <litehtml/el_anchor.h>
#include <litehtml/el_base.h>
#include <litehtml/el_body.h>
#include <litehtml/el_break.h>
#include <litehtml/el_div.h>
#include <litehtml/el_font.h>
#include <litehtml/el_image.h>
#include <litehtml/el_link.h>
#include <litehtml/el_para.h>
#include <litehtml/el_table.h>
#include <litehtml/el_td.h>
#include <litehtml/el_title.h>
#include <litehtml/el_tr.h>
#include <litehtml/url.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cmath>
#include <numbers>
#include <utility>

namespace platform {

namespace {

// What every page starts from, before its own style: the usual look of
// HTML's elements. Script and style contents are never shown.
constexpr char const* kMasterStyleSheet = R"CSS(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset,
h1, h2, h3, h4, h5, h6, noframes, ol, p, ul, center, dir, hr, menu, pre,
header, footer, nav, section, article, aside, main, figure, figcaption { display: block; }
head, script, style, title, meta, link, noscript, template { display: none; }
html { color: black; }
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

// A page's picture held no wider than the page can show it: a 4096-pixel
// picture on a 320-point page keeps 640 pixels a row, while its size in
// points, which the layout reads, stays as the file says. Any thread.
std::shared_ptr<Image> pagePicture(std::string const& bytes, int widestPixels)
{
    auto picture = Image::decode(bytes);
    if (!picture || picture->pixelWidth() <= widestPixels)
        return picture;
    double const factor = double(widestPixels) / picture->pixelWidth();
    int const height = std::max(1, int(std::lround(picture->pixelHeight() * factor)));
    auto smaller = picture->scaledTo(widestPixels, height);
    return smaller ? smaller->withScale(factor) : nullptr;
}

// Thrown from the layout's callbacks once its time is up, its page is
// abandoned or its styling would cost too much; caught where the layout
// started, and the half-made page is thrown away.
struct LayoutTooSlow { };

constexpr char const* kTooComplex = "The page is too complex to show.";

using Deadline = std::optional<std::chrono::steady_clock::time_point>;

// What one layout of a page is held to. Once the page is laid out none of
// it applies, so that a tap's restyling on the main loop is never cut short.
struct LayoutLimits {
    bool active { false };
    Deadline deadline;
    // Turns true when the page is given up or left for another.
    std::shared_ptr<std::atomic<bool> const> abandoned;
    // The styling done so far, as StyleScreening counts it.
    std::int64_t styleWork { 0 };
};

void checkLimits(LayoutLimits const& limits)
{
    if (!limits.active)
        return;
    if (limits.abandoned && limits.abandoned->load())
        throw LayoutTooSlow {};
    if (limits.deadline && std::chrono::steady_clock::now() > *limits.deadline)
        throw LayoutTooSlow {};
}

// A text of the page as it is measured and drawn: a word of the page is
// laid out and painted whole, so a word of a megabyte, or of a line of
// hundreds of thousands of combining marks, would take the layout minutes
// and every draw seconds. It is cut as a label's line is, and the layout
// measures what is drawn.
std::string pageText(char const* text)
{
    return shownText(text ? std::string_view(text) : std::string_view(), kLongestLine);
}

// An element of the page. It looks at the clock each time it is styled and
// laid out: the engine asks nothing of the app while it matches rules or
// lays out boxes (texts are measured once, before), and nested tables, CSS
// ones too, are laid out again and again inside each other, so without this
// a page could hold its layout thread for minutes. The root counts what
// each style sheet will cost before it is applied, and each element what
// it costs as it is. And it can be made plain when the table screening
// flattens its table.
template <typename Element>
class PageElement final : public Element, public TableScreening::FlattenableElement {
public:
    PageElement(std::shared_ptr<litehtml::document> const& document, LayoutLimits& limits)
        : Element(document)
        , m_limits(limits)
    {
    }

    int render(int x, int y, int maxWidth, bool secondPass) override
    {
        checkLimits(m_limits);
        return Element::render(x, y, maxWidth, secondPass);
    }

    int render_inline(litehtml::element::ptr const& container, int maxWidth) override
    {
        checkLimits(m_limits);
        return Element::render_inline(container, maxWidth);
    }

    void apply_stylesheet(litehtml::css const& sheet) override
    {
        checkLimits(m_limits);
        // The whole sheet is counted before it is applied, so that a page
        // past the bound is refused before its styling starts.
        if (m_limits.active && !this->have_parent() && m_limits.styleWork + StyleScreening::workOf(*this, sheet) > StyleScreening::kMaxWork)
            throw LayoutTooSlow {};
        Element::apply_stylesheet(sheet);
    }

    // What the count above could not foresee is bounded as it is spent.
    void add_style(litehtml::tstring const& style, litehtml::tstring const& base) override
    {
        checkLimits(m_limits);
        if (m_limits.active && (m_limits.styleWork += StyleScreening::matchWork(style)) > StyleScreening::kMaxWork)
            throw LayoutTooSlow {};
        Element::add_style(style, base);
    }

    void parse_styles(bool isReparse) override
    {
        Element::parse_styles(isReparse);
        if (m_flattened)
            this->m_display = TableScreening::plainDisplay(this->m_display);
        // The root is styled first and its elements inside its own call, so
        // once it returns every element's display is known, and the engine
        // has yet to build the tables (it does right after): the one moment
        // to count them as they will be laid out.
        if (!isReparse && !this->have_parent() && !std::exchange(m_screenedTables, true))
            TableScreening::screen(*this);
    }

    void flattenTable() override
    {
        m_flattened = true;
        this->m_display = TableScreening::plainDisplay(this->m_display);
    }

private:
    // The page's, which outlives its elements.
    LayoutLimits& m_limits;
    bool m_flattened { false };
    bool m_screenedTables { false };
};

using ElementMaker = std::shared_ptr<litehtml::element> (*)(std::shared_ptr<litehtml::document> const&, LayoutLimits&);

template <typename Element>
std::shared_ptr<litehtml::element> pageElement(std::shared_ptr<litehtml::document> const& document, LayoutLimits& limits)
{
    return std::make_shared<PageElement<Element>>(document, limits);
}

// The engine's own elements of a particular kind, by name; any other is a
// plain one.
struct NamedElement {
    std::string_view name;
    ElementMaker make;
};
constexpr NamedElement kNamedElements[] = {
    { "a", pageElement<litehtml::el_anchor> },
    { "base", pageElement<litehtml::el_base> },
    { "body", pageElement<litehtml::el_body> },
    { "br", pageElement<litehtml::el_break> },
    { "div", pageElement<litehtml::el_div> },
    { "font", pageElement<litehtml::el_font> },
    { "img", pageElement<litehtml::el_image> },
    { "link", pageElement<litehtml::el_link> },
    { "p", pageElement<litehtml::el_para> },
    { "table", pageElement<litehtml::el_table> },
    { "td", pageElement<litehtml::el_td> },
    { "th", pageElement<litehtml::el_td> },
    { "title", pageElement<litehtml::el_title> },
    { "tr", pageElement<litehtml::el_tr> },
};

// The engine's own element for `name`, made ours: every element that takes
// a style can be given a table's display by it. Style sheets and scripts
// take none and show nothing; for them null, and the engine makes its own.
std::shared_ptr<litehtml::element> elementNamed(std::string_view name, std::shared_ptr<litehtml::document> const& document, LayoutLimits& limits)
{
    if (name == "style" || name == "script")
        return nullptr;
    for (auto const& named : kNamedElements) {
        if (named.name == name)
            return named.make(document, limits);
    }
    return pageElement<litehtml::html_tag>(document, limits);
}

double& layoutSeconds()
{
    static double seconds = 0;
    return seconds;
}

std::function<void(std::string_view)>& drawnTextObserver()
{
    static std::function<void(std::string_view)> observer;
    return observer;
}

struct PageFont {
    Font font;
    unsigned decoration { 0 };
    double ascent { 0 };
};

}

// What one layout is made from, gathered on the main loop; read-only on the
// layout thread.
struct WebDocumentView::Layout {
    std::string html;
    bool screened { false };
    std::string baseAddress;
    std::map<std::string, std::string> styleSheets;
    std::map<std::string, std::shared_ptr<Image>> pictures;
    int width { 0 };
    Rect screen;
    std::shared_ptr<TextMeasurer> measurer;
    Deadline deadline;
    // The layout thread's (none for a layout on the main loop).
    std::shared_ptr<std::atomic<bool> const> abandoned;
};

// A laid-out page: the layout engine's document and what the layout found.
struct WebDocumentView::Page {
    std::shared_ptr<Layout const> layout;
    std::unique_ptr<Container> container;
    litehtml::document::ptr document;
    // The text laid out, screened.
    std::string html;
    std::string title;
    std::string baseAddress;
    std::vector<std::string> missingStyleSheets;
    std::vector<std::string> wantedPictures;
    double height { 0 };
    // The page's background, which covers the whole view as a browser's
    // canvas does: the root's, or the body's when the root has none.
    Color canvas { Color::whiteColor() };
    // Why the page is not shown; empty when it is.
    std::string refusal;
    // What the layout is held to while the page is being laid out.
    LayoutLimits limits;

    ~Page()
    {
        // The page's elements hand their fonts back to the container as they go.
        document.reset();
    }
};

// The part of the page that litehtml talks to: it measures text and reads
// pictures' sizes while the page is laid out (on the layout thread, from
// the layout's own copies), and draws text, pictures, backgrounds and
// borders on the main loop.
class WebDocumentView::Container final : public litehtml::document_container {
public:
    Container(Page& page, Layout const& layout)
        : m_page(page)
        , m_layout(layout)
    {
        m_context.load_master_stylesheet(kMasterStyleSheet);
    }

    litehtml::context m_context;
    Painter* m_painter { nullptr };
    std::optional<std::string> m_tappedLink;

    litehtml::uint_ptr create_font(char const*, int size, int weight, litehtml::font_style italic, unsigned int decoration, litehtml::font_metrics* metrics) override
    {
        checkTime();
        auto font = std::make_unique<PageFont>();
        font->font = Font { double(std::clamp(size, 1, Font::kLargestSize)), weight >= 600, italic == litehtml::fontStyleItalic };
        font->decoration = decoration;
        double const lineHeight = m_layout.measurer->lineHeight(font->font);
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
        checkTime();
        return checkedInteger<int>(std::ceil(m_layout.measurer->widthOf(pageText(text), fontOf(handle).font))).value_or(0);
    }

    void draw_text(litehtml::uint_ptr, char const* text, litehtml::uint_ptr handle, litehtml::web_color colour, litehtml::position const& position) override
    {
        if (!m_painter)
            return;
        PageFont const& font = fontOf(handle);
        Rect const box = rectOf(position);
        std::string const shown = pageText(text);
        if (auto const& observer = drawnTextObserver())
            observer(shown);
        m_painter->drawText(shown, font.font, { box.x(), box.y(), box.width() + font.font.size, box.height() }, colourOf(colour), { TextAlignment::Left, LineBreakMode::Clip, 1 });
        if (font.decoration & litehtml::font_decoration_underline)
            m_painter->fill(Rect { box.x(), box.y() + font.ascent + 1, box.width(), 1 }, colourOf(colour));
        if (font.decoration & litehtml::font_decoration_linethrough)
            m_painter->fill(Rect { box.x(), box.y() + font.ascent * 0.65, box.width(), 1 }, colourOf(colour));
    }

    // A page's own number: one past what an int holds counts as none.
    int pt_to_px(int points) const override { return checkedInteger<int>(double(points) * 96 / 72).value_or(0); }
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
        checkTime();
        std::string address = absolute(source, base);
        if (!address.empty() && std::find(m_page.wantedPictures.begin(), m_page.wantedPictures.end(), address) == m_page.wantedPictures.end())
            m_page.wantedPictures.push_back(std::move(address));
    }

    void get_image_size(char const* source, char const* base, litehtml::size& size) override
    {
        checkTime();
        size = {};
        if (auto picture = pictureAt(absolute(source, base))) {
            size.width = checkedInteger<int>(std::round(picture->size().width)).value_or(0);
            size.height = checkedInteger<int>(std::round(picture->size().height)).value_or(0);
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
        auto picture = pictureAt(absolute(background.image.c_str(), background.baseurl.c_str()));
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

    void set_caption(char const* caption) override { m_page.title = caption ? caption : ""; }

    void set_base_url(char const* base) override
    {
        if (base && *base)
            m_page.baseAddress = absolute(base, nullptr);
    }

    void link(std::shared_ptr<litehtml::document> const&, litehtml::element::ptr const&) override { }

    void on_anchor_click(char const* address, litehtml::element::ptr const&) override
    {
        if (address && *address)
            m_tappedLink = absolute(address, nullptr);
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
        checkTime();
        std::string const sheet = absolute(address.c_str(), base.c_str());
        auto found = m_layout.styleSheets.find(sheet);
        if (found == m_layout.styleSheets.end()) {
            if (std::find(m_page.missingStyleSheets.begin(), m_page.missingStyleSheets.end(), sheet) == m_page.missingStyleSheets.end())
                m_page.missingStyleSheets.push_back(sheet);
            return;
        }
        text = PageScreening::screenedStyleSheet(found->second);
        base = sheet;
    }

    // Overflow clipping is left out: every box draws whole.
    void set_clip(litehtml::position const&, litehtml::border_radiuses const&, bool, bool) override { }
    void del_clip() override { }

    void get_client_rect(litehtml::position& client) const override
    {
        client = { 0, 0, m_layout.width, int(m_layout.screen.height()) };
    }

    std::shared_ptr<litehtml::element> create_element(char const* name, litehtml::string_map const&, std::shared_ptr<litehtml::document> const& document) override
    {
        // No clock here: the engine's parser holds memory of its own until
        // every element is made, and gives it back only if none throws.
        return elementNamed(name ? name : "", document, m_page.limits);
    }

    void get_media_features(litehtml::media_features& media) const override
    {
        media.type = litehtml::media_type_screen;
        media.width = m_layout.width;
        media.height = int(m_layout.screen.height());
        media.device_width = int(m_layout.screen.width());
        media.device_height = int(m_layout.screen.height());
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
        std::string const from = base && *base ? absolute(base, nullptr) : m_page.baseAddress;
        if (from.empty())
            return reference;
        return litehtml::resolve(litehtml::url(from), litehtml::url(reference)).string();
    }

private:
    void checkTime() const { checkLimits(m_page.limits); }

    std::shared_ptr<Image> pictureAt(std::string const& address) const
    {
        auto found = m_layout.pictures.find(address);
        return found == m_layout.pictures.end() ? nullptr : found->second;
    }

    PageFont const& fontOf(litehtml::uint_ptr handle) const
    {
        static PageFont const fallback { Font::system(16), 0, 13 };
        for (auto const& font : m_fonts) {
            if (reinterpret_cast<litehtml::uint_ptr>(font.get()) == handle)
                return *font;
        }
        return fallback;
    }

    Page& m_page;
    Layout const& m_layout;
    std::vector<std::unique_ptr<PageFont>> m_fonts;
};

void WebDocumentView::setLayoutSecondsForTesting(double seconds)
{
    registerReset(ResetStage::State, "WebDocumentView layout seconds", [] { layoutSeconds() = 0; });
    layoutSeconds() = seconds;
}

void WebDocumentView::observeDrawnTextForTesting(std::function<void(std::string_view text)> observer)
{
    registerReset(ResetStage::State, "WebDocumentView drawn text", [] { drawnTextObserver() = nullptr; });
    drawnTextObserver() = std::move(observer);
}

WebDocumentView::WebDocumentView()
{
    setBackgroundColor(Color::whiteColor());
}

WebDocumentView::~WebDocumentView()
{
    for (auto const& request : m_pictureRequests)
        request->cancel();
}

std::shared_ptr<WebDocumentView::Layout> WebDocumentView::layoutOfCurrentPage() const
{
    auto layout = std::make_shared<Layout>();
    layout->html = m_html;
    layout->screened = m_htmlScreened;
    layout->baseAddress = m_baseAddress;
    layout->styleSheets = m_styleSheets;
    for (auto const& [address, picture] : m_pictures) {
        if (picture)
            layout->pictures.emplace(address, picture);
    }
    layout->width = int(bounds().width());
    layout->screen = Screen::bounds();
    return layout;
}

void WebDocumentView::showPage(std::string const& html, std::string const& baseAddress, std::map<std::string, std::string> const& styleSheets)
{
    if (baseAddress != m_baseAddress)
        forgetPictures();
    m_html = html;
    m_htmlScreened = false;
    m_baseAddress = baseAddress;
    m_styleSheets = styleSheets;
    m_pendingIsNewPage = true;
    // A new page gets a thread of its own: whatever the last one still
    // does is of no more use, and it waits behind nothing.
    abandonLayoutThread();
    layOutInBackground();
}

void WebDocumentView::showNote(std::string const& html)
{
    forgetPictures();
    m_html = html;
    m_htmlScreened = true;
    m_baseAddress.clear();
    m_styleSheets.clear();
    // Whatever was being laid out is of no more use.
    abandonLayoutThread();
    m_pendingLayout = 0;
    m_pendingIsNewPage = false;
    auto layout = layoutOfCurrentPage();
    layout->measurer = TextMeasurer::forAnotherThread();
    install(makePage(layout));
}

void WebDocumentView::clear()
{
    showNote({});
}

void WebDocumentView::layOutInBackground()
{
    auto layout = layoutOfCurrentPage();
    layout->measurer = TextMeasurer::forAnotherThread();
    double const budget = layoutSeconds() > 0 ? layoutSeconds() : kLayoutSeconds;
    layout->deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(budget));
    std::uint64_t const generation = ++m_lastLayout;
    m_pendingLayout = generation;
    std::weak_ptr<WebDocumentView> weakSelf = std::static_pointer_cast<WebDocumentView>(shared_from_this());
    RunLoop& loop = RunLoop::main();
    if (!m_layoutThread)
        m_layoutThread = LayoutThread::start();
    if (m_layoutThread)
        layout->abandoned = m_layoutThread->abandonment();
    bool const posted = m_layoutThread && m_layoutThread->post([weakSelf, generation, layout = std::shared_ptr<Layout const>(std::move(layout)), answer = loop.handle()] {
        // A page no longer waited for is not laid out at all.
        if (weakSelf.expired())
            return;
        auto page = makePage(layout);
        answer.post([weakSelf, generation, page = std::move(page)]() mutable {
            if (auto self = weakSelf.lock())
                self->layoutFinished(generation, std::move(page));
        });
    });
    // With no thread to lay it out, the page is given up at once.
    if (!posted) {
        loop.after(0, weakSelf, [weakSelf, generation] {
            if (auto self = weakSelf.lock())
                self->layoutTookTooLong(generation);
        });
        return;
    }
    // The layout thread gives up by its own clock too; this one is the
    // main loop's, so a page is never waited for longer whatever happens
    // on the other thread.
    loop.after(budget + 1, weakSelf, [weakSelf, generation] {
        if (auto self = weakSelf.lock())
            self->layoutTookTooLong(generation);
    });
}

void WebDocumentView::layoutFinished(std::uint64_t generation, std::shared_ptr<Page> page)
{
    if (generation != m_pendingLayout)
        return;
    m_pendingLayout = 0;
    bool const newPage = std::exchange(m_pendingIsNewPage, false);
    if (!page->refusal.empty()) {
        if (onPageShown)
            onPageShown(false, page->refusal);
        return;
    }
    m_html = page->html;
    m_htmlScreened = true;
    install(std::move(page));
    if (newPage && onPageShown)
        onPageShown(true, {});
}

void WebDocumentView::layoutTookTooLong(std::uint64_t generation)
{
    if (generation != m_pendingLayout)
        return;
    // Given up: its thread stops it, and the next layout takes a new one.
    abandonLayoutThread();
    m_pendingLayout = 0;
    m_pendingIsNewPage = false;
    if (onPageShown)
        onPageShown(false, kTooComplex);
}

void WebDocumentView::abandonLayoutThread()
{
    if (auto thread = std::exchange(m_layoutThread, nullptr))
        thread->abandon();
}

void WebDocumentView::install(std::shared_ptr<Page> page)
{
    m_page = std::move(page);
    m_tappedLink.reset();
    setBackgroundColor(m_page->canvas);
    for (auto const& address : m_page->wantedPictures)
        fetchPicture(address);
    double const height = m_page->height;
    if (height != bounds().height()) {
        Rect frame = this->frame();
        frame.size.height = height;
        View::setFrame(frame);
    }
    if (onLayoutChanged)
        onLayoutChanged();
    setNeedsDisplay();
}

std::vector<std::string> const& WebDocumentView::missingStyleSheets() const
{
    static std::vector<std::string> const none;
    return m_page ? m_page->missingStyleSheets : none;
}

std::string const& WebDocumentView::title() const
{
    static std::string const none;
    return m_page ? m_page->title : none;
}

std::string WebDocumentView::resolve(std::string_view address) const
{
    if (!m_page)
        return std::string(address);
    return m_page->container->absolute(std::string(address).c_str(), nullptr);
}

std::string WebDocumentView::text() const
{
    litehtml::tstring text;
    if (m_page && m_page->document && m_page->document->root())
        m_page->document->root()->get_text(text);
    return text;
}

std::optional<Rect> WebDocumentView::frameOfLink(std::string_view text) const
{
    if (!m_page || !m_page->document)
        return std::nullopt;
    std::vector<litehtml::element::ptr> pending { m_page->document->root() };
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
    if (widthChanged && m_page && m_page->document)
        layOutInBackground();
}

void WebDocumentView::draw(Painter& painter, Rect const& rect)
{
    View::draw(painter, rect);
    if (!m_page || !m_page->document)
        return;
    litehtml::position clip { int(rect.x()), int(rect.y()), int(std::ceil(rect.width())), int(std::ceil(rect.height())) };
    m_page->container->m_painter = &painter;
    m_page->document->draw(reinterpret_cast<litehtml::uint_ptr>(&painter), 0, 0, &clip);
    m_page->container->m_painter = nullptr;
}

void WebDocumentView::touchesBegan(Touch const& touch)
{
    if (!m_page || !m_page->document)
        return;
    Point const point = locationOf(touch);
    litehtml::position::vector redraw;
    m_page->container->m_tappedLink.reset();
    m_page->document->on_lbutton_down(int(point.x), int(point.y), int(point.x), int(point.y), redraw);
    setNeedsDisplay();
}

void WebDocumentView::touchesEnded(Touch const& touch)
{
    if (!m_page || !m_page->document)
        return;
    // Held: following the link may replace the page.
    auto const page = m_page;
    Point const point = locationOf(touch);
    litehtml::position::vector redraw;
    page->document->on_lbutton_up(int(point.x), int(point.y), int(point.x), int(point.y), redraw);
    setNeedsDisplay();
    // The page may be replaced by the link's, so it is followed only once
    // litehtml has finished with this one.
    auto tapped = std::exchange(page->container->m_tappedLink, std::nullopt);
    if (tapped && onLinkActivated)
        onLinkActivated(*tapped);
}

void WebDocumentView::touchesCancelled(Touch const&)
{
    if (!m_page || !m_page->document)
        return;
    litehtml::position::vector redraw;
    m_page->document->on_mouse_leave(redraw);
    m_page->container->m_tappedLink.reset();
    setNeedsDisplay();
}

void WebDocumentView::fetchPicture(std::string const& address)
{
    if (address.empty() || m_pictures.contains(address))
        return;
    m_pictures[address] = nullptr;
    ++m_picturesComing;
    auto request = HttpRequest::create(address);
    std::weak_ptr<WebDocumentView> weakSelf = std::static_pointer_cast<WebDocumentView>(shared_from_this());
    int const widest = std::max(1, int(std::ceil(bounds().width() * std::max(Screen::scale(), 1.0))));
    unsigned const generation = m_pictureGeneration;
    request->onFinished = [weakSelf, address, widest, generation](std::shared_ptr<HttpRequest> const& answered) {
        if (!answered->response().isSuccessStatus()) {
            if (auto self = weakSelf.lock())
                self->pictureSettled(generation);
            return;
        }
        // Decoded on the picture threads: not on the client's thread, where
        // it would hold up every other request, nor on the main loop.
        WorkQueue::pictures().post([weakSelf, address, widest, generation, bytes = std::move(answered->response().body), answer = RunLoop::main().handle()] {
            auto picture = pagePicture(bytes, widest);
            answer.post([weakSelf, address, picture, generation] {
                if (auto self = weakSelf.lock()) {
                    self->pictureArrived(address, picture);
                    self->pictureSettled(generation);
                }
            });
        });
    };
    m_pictureRequests.push_back(request);
    request->start();
}

void WebDocumentView::pictureArrived(std::string const& address, std::shared_ptr<Image> picture)
{
    auto const slot = m_pictures.find(address);
    // A picture of a page since left, or one that is no picture.
    if (slot == m_pictures.end() || !picture)
        return;
    std::uint64_t const bytes = std::uint64_t(picture->pixelWidth()) * std::uint64_t(picture->pixelHeight()) * 4;
    // Past the page's budget a picture is left out, as one that failed.
    if (m_pictureBytes + bytes > kMaxPagePictureBytes)
        return;
    m_pictureBytes += bytes;
    slot->second = std::move(picture);
    layOutInBackground();
}

void WebDocumentView::pictureSettled(unsigned generation)
{
    if (generation == m_pictureGeneration && m_picturesComing > 0)
        --m_picturesComing;
}

void WebDocumentView::forgetPictures()
{
    for (auto const& request : m_pictureRequests)
        request->cancel();
    m_pictureRequests.clear();
    ++m_pictureGeneration;
    m_picturesComing = 0;
    m_pictures.clear();
    m_pictureBytes = 0;
}

std::shared_ptr<WebDocumentView::Page> WebDocumentView::makePage(std::shared_ptr<Layout const> const& layout)
{
    auto page = std::make_shared<Page>();
    page->layout = layout;
    page->baseAddress = layout->baseAddress;
    if (layout->screened) {
        page->html = layout->html;
    } else if (auto screened = PageScreening::screenedPage(layout->html, &page->refusal)) {
        page->html = std::move(*screened);
    } else {
        return page;
    }
    page->container = std::make_unique<Container>(*page, *layout);
    page->limits = { true, layout->deadline, layout->abandoned };
    try {
        page->document = litehtml::document::createFromUTF8(page->html.c_str(), page->container.get(), &page->container->m_context);
        if (page->document) {
            page->document->render(layout->width);
            page->height = std::max(page->document->height(), 0);
            auto const root = page->document->root();
            if (auto const* background = root ? root->get_background() : nullptr; background && background->m_color.alpha == 255)
                page->canvas = colourOf(background->m_color);
        }
    } catch (LayoutTooSlow const&) {
        page->document.reset();
        page->refusal = kTooComplex;
    }
    page->limits = {};
    return page;
}

}
