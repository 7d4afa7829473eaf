/*
 * Rewrites an HTML page so it stays within fixed limits on words, elements, depth, open
 * formatting, table size and spans, and trims its style sheets. Screener makes one pass, copying
 * text and tags while it models how a parser would nest them. The model keeps a stack of open
 * names, the formatting list with markers, and one size record per open table. Refused start tags
 * are counted, so their end tags are dropped too; scripts go with their content. StyleScreener
 * keeps top-level rules and some at-rules, limiting selectors and rule count.
 */
#include "PageScreening.h"

#include "platform/foundation/OutsideNumber.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <map>
#include <vector>

namespace platform {

namespace {

using Names = std::initializer_list<std::string_view>;

bool isOneOf(std::string_view name, Names names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements with no end tag. Admitting one counts it toward kMaxElements but never pushes it on the
// open stack.
bool isVoid(std::string_view name)
{
    return isOneOf(name, { "area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img", "input", "keygen", "link", "meta", "param", "source", "track", "wbr", "image" });
}

// Formatting elements are counted against kMaxOpenFormatting and removed from the list by their
// end tags.
bool isFormatting(std::string_view name)
{
    return isOneOf(name, { "a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u" });
}

// Elements that put a marker in the list of formatting elements to copy:
// what was opened before them is not copied inside them.
bool isMarker(std::string_view name)
{
    return isOneOf(name, { "td", "th", "caption", "applet", "marquee", "object", "template" });
}

// Start tags before which closeParagraph ends an open p.
bool closesParagraph(std::string_view name)
{
    return isOneOf(name, { "address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div", "dl", "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6", "header", "hgroup", "hr", "main", "menu", "nav", "ol", "p", "pre", "section", "summary", "table", "ul", "li", "dd", "dt", "listing", "xmp", "plaintext" });
}

// Only h1 to h6 match; names arrive already lowered from readTag.
bool isHeading(std::string_view name)
{
    return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// Where `needle` (lower case) next starts in `text`, ignoring case.
std::size_t findIgnoringCase(std::string_view text, std::string_view needle, std::size_t from)
{
    // An empty needle, or text shorter than it, finds nothing.
    if (needle.empty() || text.size() < needle.size())
        return std::string_view::npos;
    // Scans for either case of the first character, then compares the rest with the text lowered.
    // The needle must already be lower case: for text "x</SCRIPT>" and needle "</script", the
    // match is at 1.
    char const first[] = { needle[0], char(std::toupper(static_cast<unsigned char>(needle[0]))) };
    for (std::size_t at = from; at + needle.size() <= text.size(); ++at) {
        // find_first_of jumps to the next candidate; the loop's ++at moves past one that failed.
        at = text.find_first_of(std::string_view(first, 2), at);
        if (at == std::string_view::npos || at + needle.size() > text.size())
            return std::string_view::npos;
        bool same = true;
        for (std::size_t index = 1; index < needle.size() && same; ++index)
            same = std::tolower(static_cast<unsigned char>(text[at + index])) == needle[index];
        if (same)
            return at;
    }
    return std::string_view::npos;
}

struct Attribute {
    std::string name;
    // A view into the page text, valid only while that text lives.
    std::string_view value;
    bool hasValue { false };
};

// One tag as the parser reads it: its name, attributes and where it ends.
struct Tag {
    std::string name;
    bool closing { false };
    std::vector<Attribute> attributes;
    std::size_t end { 0 }; // just past the '>'
};

// Reads the tag starting at `at` ("<" followed by a letter, or "</" and a
// letter); absent when the page ends inside it.
std::optional<Tag> readTag(std::string_view html, std::size_t at)
{
    Tag tag;
    std::size_t cursor = at + 1;
    // markup calls this only when a letter follows "<" or "</", so this index exists.
    if (html[cursor] == '/') {
        tag.closing = true;
        ++cursor;
    }
    std::size_t const nameStart = cursor;
    // The name runs to a blank, '/' or '>', and it is lowered so every later comparison ignores
    // case.
    while (cursor < html.size() && !isBlank(html[cursor]) && html[cursor] != '/' && html[cursor] != '>')
        ++cursor;
    tag.name = lowered(html.substr(nameStart, cursor - nameStart));
    for (;;) {
        // Slashes between attributes are skipped like blanks, so "/>" ends the tag normally.
        while (cursor < html.size() && (isBlank(html[cursor]) || html[cursor] == '/'))
            ++cursor;
        if (cursor >= html.size())
            return std::nullopt;
        if (html[cursor] == '>') {
            tag.end = cursor + 1;
            return tag;
        }
        Attribute attribute;
        std::size_t const attributeStart = cursor;
        // The first character of a name may be '=', as the parser allows.
        ++cursor;
        while (cursor < html.size() && !isBlank(html[cursor]) && html[cursor] != '/' && html[cursor] != '>' && html[cursor] != '=')
            ++cursor;
        attribute.name = lowered(html.substr(attributeStart, cursor - attributeStart));
        std::size_t look = cursor;
        while (look < html.size() && isBlank(html[look]))
            ++look;
        // Blanks may stand on both sides of '='. Without '=' the attribute is a bare name and
        // hasValue stays false.
        if (look < html.size() && html[look] == '=') {
            cursor = look + 1;
            while (cursor < html.size() && isBlank(html[cursor]))
                ++cursor;
            if (cursor >= html.size())
                return std::nullopt;
            attribute.hasValue = true;
            char const quote = html[cursor];
            // A quoted value runs to the same quote and may hold '>'; an unclosed quote counts as
            // the page ending inside the tag.
            if (quote == '"' || quote == '\'') {
                auto const close = html.find(quote, cursor + 1);
                if (close == std::string_view::npos)
                    return std::nullopt;
                attribute.value = html.substr(cursor + 1, close - cursor - 1);
                cursor = close + 1;
            } else {
                std::size_t const valueStart = cursor;
                // An unquoted value ends at a blank or '>', so "<a href=x>" gives x.
                while (cursor < html.size() && !isBlank(html[cursor]) && html[cursor] != '>')
                    ++cursor;
                attribute.value = html.substr(valueStart, cursor - valueStart);
            }
        }
        tag.attributes.push_back(std::move(attribute));
    }
}

// Only '"' is replaced, because tagText always wraps values in double quotes.
std::string escapedAttribute(std::string_view value)
{
    std::string out;
    for (char c : value) {
        if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// The tag written anew with `attributes`.
std::string tagText(Tag const& tag)
{
    // Rebuilds the start tag from its parsed parts, with lower-case names and every value
    // double-quoted.
    std::string out = "<" + tag.name;
    for (auto const& attribute : tag.attributes) {
        out += " " + attribute.name;
        if (attribute.hasValue)
            out += "=\"" + escapedAttribute(attribute.value) + "\"";
    }
    return out + ">";
}

// rows counts rows seen, columns the spans in the current row, and widest the most columns in any
// row; once full is set it stays set.
struct Table {
    int rows { 0 };
    int columns { 0 };
    int widest { 0 };
    bool full { false };
};

// Follows the page's elements as the parser will nest them, near enough to
// know how deep they go, and writes out what stays within the limits.
class Screener {
public:
    explicit Screener(std::string_view html)
        : m_html(html)
    {
        // Screening mostly copies or drops, so the output seldom outgrows the input.
        m_out.reserve(html.size());
    }

    // Alternates between the text up to the next '<' and the markup there, which answers where
    // scanning resumes; text after the last tag also goes through appendText.
    std::string run()
    {
        std::size_t at = 0;
        while (at < m_html.size()) {
            auto const open = m_html.find('<', at);
            if (open == std::string_view::npos) {
                appendText(m_html.substr(at));
                break;
            }
            appendText(m_html.substr(at, open - at));
            at = markup(open);
        }
        return std::move(m_out);
    }

private:
    // Text between tags, up to the page's words.
    void appendText(std::string_view text)
    {
        // A word is counted at each change from blank to non-blank, and m_inWord carries across
        // calls, so a word split by a tag counts once. Once the count passes kMaxWords, text is
        // cut where the word that went over starts.
        std::size_t kept = 0;
        for (; kept < text.size(); ++kept) {
            bool const blank = isBlank(text[kept]);
            if (!blank && m_inWord)
                continue;
            m_inWord = !blank;
            if (!blank && ++m_words > PageScreening::kMaxWords)
                break;
        }
        m_out.append(text.substr(0, kept));
    }

    // Handles what starts at the '<' at `at`; answers where the page goes on.
    std::size_t markup(std::size_t at)
    {
        std::string_view const rest = m_html.substr(at);
        // Comments are dropped; an unclosed one takes the rest of the page with it.
        if (rest.starts_with("<!--")) {
            auto const end = m_html.find("-->", at + 4);
            return end == std::string_view::npos ? m_html.size() : end + 3;
        }
        // Other "<!" and "<?" declarations are dropped, except a doctype, which is matched
        // ignoring case.
        if (rest.starts_with("<!") || rest.starts_with("<?")) {
            auto const end = m_html.find('>', at);
            std::size_t const next = end == std::string_view::npos ? m_html.size() : end + 1;
            // The doctype matters to the layout; other declarations do not.
            if (findIgnoringCase(rest.substr(0, std::min<std::size_t>(rest.size(), 9)), "<!doctype", 0) == 0)
                m_out.append(m_html.substr(at, next - at));
            return next;
        }
        bool const closing = rest.size() > 2 && rest[1] == '/' && std::isalpha(static_cast<unsigned char>(rest[2]));
        bool const opening = rest.size() > 1 && std::isalpha(static_cast<unsigned char>(rest[1]));
        // A '<' that starts no tag is written as an entity and scanning resumes after it: "a < b"
        // becomes "a &lt; b".
        if (!closing && !opening) {
            m_out += "&lt;";
            return at + 1;
        }
        auto tag = readTag(m_html, at);
        // Screening ends when the page ends inside a tag; nothing from that tag on is written.
        if (!tag)
            return m_html.size();
        if (tag->closing) {
            closeTag(*tag, m_html.substr(at, tag->end - at));
            return tag->end;
        }
        return openTag(*tag, m_html.substr(at, tag->end - at));
    }

    // Answers where the page goes on: after the element's raw text for
    // those the parser reads raw.
    std::size_t openTag(Tag& tag, std::string_view text)
    {
        std::string const& name = tag.name;
        // Scripts are dropped together with everything up to the end of their closing tag; with no
        // closing tag, the rest of the page is dropped.
        if (name == "script") {
            auto const end = findIgnoringCase(m_html, "</script", tag.end);
            return end == std::string_view::npos ? m_html.size() : closingEnd(end);
        }
        // If admitted, plaintext and everything after it are copied unchanged and screening ends.
        if (name == "plaintext") {
            if (admit(tag))
                m_out.append(m_html.substr(tag.end - text.size()));
            return m_html.size();
        }
        // Content of these is copied as one block up to the matching end tag, found ignoring case,
        // and not read as tags.
        bool const raw = isOneOf(name, { "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes" });
        if (raw) {
            auto const end = findIgnoringCase(m_html, "</" + name, tag.end);
            std::size_t const contentEnd = end == std::string_view::npos ? m_html.size() : end;
            std::string_view const content = m_html.substr(tag.end, contentEnd - tag.end);
            if (closesParagraph(name))
                closeParagraph();
            // A raw element counts as one element but is never pushed, since its end tag is
            // written here. At the limits it is dropped with its content.
            if (m_open.size() < std::size_t(PageScreening::kMaxDepth) && m_elements < PageScreening::kMaxElements) {
                ++m_elements;
                m_out.append(text);
                // Style content passes through the style screener; other raw content is copied as
                // is.
                m_out.append(name == "style" ? PageScreening::screenedStyleSheet(content) : std::string(content));
                m_out.append("</" + name + ">");
            }
            return end == std::string_view::npos ? m_html.size() : closingEnd(end);
        }

        // A tag whose spans were clamped is written anew; any other admitted tag is copied as the
        // page had it.
        if (admit(tag))
            m_out.append(clampSpans(tag) ? std::string_view(tagText(tag)) : text);
        return tag.end;
    }

    std::size_t closingEnd(std::size_t closeStart) const
    {
        auto const end = m_html.find('>', closeStart);
        return end == std::string_view::npos ? m_html.size() : end + 1;
    }

    // Closes what opening `tag` closes on its own, then answers whether the
    // tag stays; a tag that stays is followed in the model.
    bool admit(Tag const& tag)
    {
        // The implied closings below run before the checks, so depth and table limits see the
        // stack as the parser would after them.
        std::string const& name = tag.name;
        // At the limits nothing more opens, and nothing is closed on its
        // behalf either: closing to make room would let the rest of the page
        // pile up as siblings down there.
        if (m_open.size() >= std::size_t(PageScreening::kMaxDepth) || m_elements >= PageScreening::kMaxElements) {
            // Non-void tags that are dropped are counted by name, so closeTag can swallow their
            // end tags one for one.
            if (!isVoid(name))
                ++m_dropped[name];
            return false;
        }
        if (closesParagraph(name))
            closeParagraph();
        // A heading opened directly inside another heading closes that one first.
        if (isHeading(name) && !m_open.empty() && isHeading(m_open.back()))
            popFrom(m_open.size() - 1);
        // Each of these closes the nearest open element of its own kind unless a boundary lies
        // between them. An li inside a ul that sits inside an li closes nothing beyond that ul.
        if (name == "li")
            closeNearest({ "li" }, { "ul", "ol", "menu", "table", "td", "th" });
        else if (name == "dt" || name == "dd")
            closeNearest({ "dt", "dd" }, { "dl", "table", "td", "th" });
        else if (name == "tr")
            closeNearest({ "tr" }, { "table" });
        else if (name == "td" || name == "th")
            closeNearest({ "td", "th" }, { "tr", "table" });
        else if (name == "thead" || name == "tbody" || name == "tfoot")
            closeNearest({ "thead", "tbody", "tfoot" }, { "table" });
        else if (name == "option")
            closeNearest({ "option" }, { "select" });
        else if (name == "optgroup")
            closeNearest({ "option", "optgroup" }, { "select" });
        else if (name == "a") {
            // A link inside a link ends the first; said outright, the parser
            // has no formatting to copy and nothing to untangle.
            if (auto const found = nearest({ "a" }, { "table", "td", "th", "caption", "object", "marquee", "applet", "template" })) {
                m_out += "</a>";
                popFrom(*found);
                forgetFormatting("a");
            }
        }

        bool const tablePart = isOneOf(name, { "table", "tr", "td", "th", "thead", "tbody", "tfoot", "caption", "col", "colgroup" });
        // Refused are: formatting over the limit since the last marker, table parts inside a
        // refused table, tables nested too deep, anything at the depth or element limit, and rows
        // or cells that would overgrow their table.
        bool const refused = (isFormatting(name) && openFormatting() >= PageScreening::kMaxOpenFormatting)
            || (tablePart && m_refusedTables > 0) || (name == "table" && m_tables.size() >= std::size_t(PageScreening::kMaxTableDepth))
            || m_open.size() >= std::size_t(PageScreening::kMaxDepth) || m_elements >= PageScreening::kMaxElements || !fitsTable(tag);
        if (refused) {
            // Inside a table left out, its rows and cells are left out too:
            // their text joins the cell around them.
            if (name == "table")
                ++m_refusedTables;
            if (!isVoid(name))
                ++m_dropped[name];
            return false;
        }
        ++m_elements;
        // Void elements count as elements but take no depth.
        if (isVoid(name))
            return true;
        m_open.push_back(name);
        if (name == "table")
            m_tables.emplace_back();
        if (isFormatting(name))
            m_formatting.push_back(name);
        // A marker adds an empty entry, so formatting opened outside it does not count against the
        // limit inside it.
        if (isMarker(name))
            m_formatting.emplace_back();
        return true;
    }

    void closeTag(Tag const& tag, std::string_view text)
    {
        std::string const& name = tag.name;
        // An end tag for a dropped start tag is swallowed first. Closing a refused table lowers
        // m_refusedTables, so table parts outside it can be admitted again.
        if (auto dropped = m_dropped.find(name); dropped != m_dropped.end() && dropped->second > 0) {
            --dropped->second;
            if (name == "table")
                --m_refusedTables;
            return;
        }
        if (isFormatting(name))
            forgetFormatting(name);
        // With no boundaries the whole stack is searched. The found element and everything inside
        // it are closed, with one end tag written for all of them.
        if (auto const found = nearest({ name }, {})) {
            popFrom(*found);
            m_out.append(text);
            return;
        }
        // An end tag with nothing to end is ignored by the parser, but for
        // these two, which make an element of their own.
        if ((name == "p" || name == "br") && m_elements < PageScreening::kMaxElements) {
            ++m_elements;
            m_out.append(text);
        } else if (isFormatting(name)) {
            m_out.append(text);
        }
    }

    // Wider spans than any page needs become that wide: a table's grid
    // holds every column a span reaches.
    static bool clampSpans(Tag& tag)
    {
        // Spans from 1 to kMaxSpan stay as written. A larger readable span becomes the fixed wide
        // value, and anything else becomes 1, so colspan=0 becomes 1.
        bool changed = false;
        for (auto& attribute : tag.attributes) {
            if (attribute.name != "colspan" && attribute.name != "rowspan" && attribute.name != "span")
                continue;
            auto const span = integerFromText<int>(attribute.value);
            if (span && *span >= 1 && *span <= PageScreening::kMaxSpan)
                continue;
            attribute.value = span && *span > PageScreening::kMaxSpan ? "64" : "1";
            changed = true;
        }
        return changed;
    }

    // The first attribute with that name decides. A missing or unreadable value gives 1, and the
    // result is clamped into 1 to kMaxSpan.
    static int spanOf(Tag const& tag, std::string_view which)
    {
        for (auto const& attribute : tag.attributes) {
            if (attribute.name == which)
                return std::clamp(integerFromText<int>(attribute.value).value_or(1), 1, PageScreening::kMaxSpan);
        }
        return 1;
    }

    // Rows and cells of a table too large are left out; their text stays.
    bool fitsTable(Tag const& tag)
    {
        std::string const& name = tag.name;
        // Only rows and cells of the innermost open table are counted; outside any table
        // everything fits.
        if (m_tables.empty() || (name != "tr" && name != "td" && name != "th"))
            return true;
        Table& table = m_tables.back();
        if (table.full)
            return false;
        if (name == "tr") {
            ++table.rows;
            table.columns = 0;
        } else {
            // A cell before any tr counts as being in the first row.
            table.rows = std::max(table.rows, 1);
            table.columns += spanOf(tag, "colspan");
            table.widest = std::max(table.widest, table.columns);
        }
        // Rows so far plus the rows this tag's rowspan reaches, times the widest row. Row 3 of a
        // table 10 wide with rowspan 4 gives (3+4-1)*10 = 60; 64-bit arithmetic holds the product.
        std::int64_t const cells = std::int64_t(table.rows + spanOf(tag, "rowspan") - 1) * std::max(table.widest, 1);
        // Once full, every later row and cell of that table is refused until it closes.
        table.full = cells > PageScreening::kMaxTableCells;
        return !table.full;
    }

    // Counts entries back to the latest marker.
    int openFormatting() const
    {
        int count = 0;
        for (auto it = m_formatting.rbegin(); it != m_formatting.rend() && !it->empty(); ++it)
            ++count;
        return count;
    }

    // Only entries after the latest marker can be removed, the latest one of that name first;
    // std::next(it).base() is the same entry as a forward iterator.
    void forgetFormatting(std::string const& name)
    {
        for (auto it = m_formatting.rbegin(); it != m_formatting.rend() && !it->empty(); ++it) {
            if (*it == name) {
                m_formatting.erase(std::next(it).base());
                return;
            }
        }
    }

    // The deepest open element named in `targets`, looking no further out
    // than one named in `boundaries`.
    std::optional<std::size_t> nearest(Names targets, Names boundaries) const
    {
        // Walks outward from the innermost element. Targets are checked before boundaries, so a
        // name in both lists is found.
        for (std::size_t index = m_open.size(); index-- > 0;) {
            if (isOneOf(m_open[index], targets))
                return index;
            if (isOneOf(m_open[index], boundaries))
                return std::nullopt;
        }
        return std::nullopt;
    }

    void closeNearest(Names targets, Names boundaries)
    {
        if (auto const found = nearest(targets, boundaries))
            popFrom(*found);
    }

    void closeParagraph()
    {
        closeNearest({ "p" }, { "table", "td", "th", "caption", "button", "applet", "marquee", "object", "template", "html" });
    }

    // Closes every element from `index` inward. A closed table drops its size record; a marker
    // drops the formatting entries back to and including its own marker.
    void popFrom(std::size_t index)
    {
        while (m_open.size() > index) {
            std::string const& name = m_open.back();
            if (name == "table" && !m_tables.empty())
                m_tables.pop_back();
            if (isMarker(name)) {
                while (!m_formatting.empty() && !m_formatting.back().empty())
                    m_formatting.pop_back();
                if (!m_formatting.empty())
                    m_formatting.pop_back();
            }
            m_open.pop_back();
        }
    }

    std::string_view m_html;
    std::string m_out;
    std::vector<std::string> m_open;
    int m_words { 0 };
    bool m_inWord { false };
    // Formatting elements not yet ended, with an empty name for a marker.
    std::vector<std::string> m_formatting;
    std::vector<Table> m_tables;
    // Start tags left out, by name, whose end tags are still to be swallowed.
    std::map<std::string, int> m_dropped;
    int m_elements { 0 };
    // How many refused tables are open; while this is above zero every table part is refused.
    int m_refusedTables { 0 };
};

// Style sheets ---------------------------------------------------------

class StyleScreener {
public:
    // depth counts nested @media, @supports or @document blocks. Each prelude runs to the first
    // '{', ';' or '}' outside strings and comments.
    std::string run(std::string_view css, int depth)
    {
        std::string out;
        std::size_t at = 0;
        while (at < css.size()) {
            at = skipBlankAndComments(css, at);
            if (at >= css.size())
                break;
            std::size_t const preludeStart = at;
            std::size_t const stop = findOutsideStrings(css, at, "{;}");
            // An unclosed string or comment ends the sheet here.
            if (stop == std::string_view::npos)
                break;
            std::string_view const prelude = css.substr(preludeStart, stop - preludeStart);
            if (css[stop] == ';') {
                // A statement such as @import or @charset.
                if (prelude.starts_with("@"))
                    out.append(prelude).append(";");
                at = stop + 1;
                continue;
            }
            // A stray '}' is skipped.
            if (css[stop] == '}') {
                at = stop + 1;
                continue;
            }
            std::size_t const close = matchingBrace(css, stop);
            // An unclosed block runs to the end of the sheet.
            std::string_view const body = css.substr(stop + 1, (close == std::string_view::npos ? css.size() : close) - stop - 1);
            at = close == std::string_view::npos ? css.size() : close + 1;
            if (prelude.starts_with("@")) {
                bool const holdsRules = prelude.starts_with("@media") || prelude.starts_with("@supports") || prelude.starts_with("@document");
                // Grouping rules are screened recursively while depth is under 4 and dropped
                // deeper. Other at-rules are kept only if their body has no nested braces.
                if (holdsRules && depth < 4)
                    out.append(prelude).append("{").append(run(body, depth + 1)).append("}");
                else if (!holdsRules && body.find('{') == std::string_view::npos)
                    out.append(prelude).append("{").append(body).append("}");
                continue;
            }
            // Rules with nested blocks are dropped, as are rules whose selectors fail
            // keepSelectors.
            if (body.find('{') != std::string_view::npos || !keepSelectors(prelude))
                continue;
            out.append(prelude).append("{").append(body).append("}");
        }
        return out;
    }

private:
    bool keepSelectors(std::string_view selectors)
    {
        // parts counts compounds in one comma-separated selector and resets at each comma, while
        // simple counts '.', '#', '[' and ':' across the whole list. For "div > p.x", parts is 2
        // and simple is 1.
        int parts = 1;
        int simple = 0;
        int count = 1;
        bool inCompound = false;
        for (std::size_t index = 0; index < selectors.size(); ++index) {
            char const c = selectors[index];
            if (c == ',') {
                ++count;
                parts = 1;
                inCompound = false;
                continue;
            }
            bool const combinator = isBlank(c) || c == '>' || c == '+' || c == '~';
            if (combinator) {
                if (inCompound)
                    ++parts;
                inCompound = false;
            } else {
                inCompound = true;
                if (c == '.' || c == '#' || c == '[' || c == ':')
                    ++simple;
            }
            if (parts > PageScreening::kMaxSelectorParts + 1 || simple > 4 * PageScreening::kMaxSelectorParts)
                return false;
        }
        // m_rules is shared across the sheet and only grows, so once it passes kMaxStyleRules
        // every later rule is refused.
        m_rules += count;
        return m_rules <= PageScreening::kMaxStyleRules;
    }

    static std::size_t skipBlankAndComments(std::string_view css, std::size_t at)
    {
        for (;;) {
            while (at < css.size() && isBlank(css[at]))
                ++at;
            if (css.substr(at).starts_with("/*")) {
                auto const end = css.find("*/", at + 2);
                at = end == std::string_view::npos ? css.size() : end + 2;
                continue;
            }
            // HTML comment openers and closers are stepped over like blanks.
            if (css.substr(at).starts_with("<!--") || css.substr(at).starts_with("-->")) {
                at += css[at] == '<' ? 4 : 3;
                continue;
            }
            return at;
        }
    }

    // The first of `stops` at or after `at` outside strings and comments.
    static std::size_t findOutsideStrings(std::string_view css, std::size_t at, std::string_view stops)
    {
        while (at < css.size()) {
            char const c = css[at];
            if (c == '"' || c == '\'') {
                auto const end = css.find(c, at + 1);
                if (end == std::string_view::npos)
                    return std::string_view::npos;
                at = end + 1;
                continue;
            }
            if (c == '/' && css.substr(at).starts_with("/*")) {
                auto const end = css.find("*/", at + 2);
                if (end == std::string_view::npos)
                    return std::string_view::npos;
                at = end + 2;
                continue;
            }
            if (stops.find(c) != std::string_view::npos)
                return at;
            ++at;
        }
        return std::string_view::npos;
    }

    // Counts braces from the opening one, skipping those inside strings and comments: for
    // "{a{b}c}" from 0 it answers 6.
    static std::size_t matchingBrace(std::string_view css, std::size_t open)
    {
        int depth = 0;
        std::size_t at = open;
        while (at < css.size()) {
            at = findOutsideStrings(css, at, "{}");
            if (at == std::string_view::npos)
                return at;
            depth += css[at] == '{' ? 1 : -1;
            if (depth == 0)
                return at;
            ++at;
        }
        return std::string_view::npos;
    }

    int m_rules { 0 };
};

}

std::optional<std::string> PageScreening::screenedPage(std::string_view html, std::string* why)
{
    // why, if given, is set only for this refusal; every page within the byte limit gets a
    // screened answer.
    if (html.size() > kMaxPageBytes) {
        if (why)
            *why = "The page is too large to show.";
        return std::nullopt;
    }
    return Screener(html).run();
}

std::string PageScreening::screenedStyleSheet(std::string_view css)
{
    // A sheet over kMaxStyleSheetBytes is cut there first; a block cut through runs to the cut.
    return StyleScreener().run(css.substr(0, std::min(css.size(), kMaxStyleSheetBytes)), 0);
}

}
