#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// A one-line text from the service (a name, a caption) is cut to this many
// UTF-16 units: a row shows a few dozen, and laying out a name of a
// megabyte, or of tens of thousands of combining marks, would take seconds.
constexpr std::size_t kLongestLine = 512;

// A text of several lines (a description, a bio, an alert's message) is cut
// to this many UTF-16 units: more than a screen holds at any size.
constexpr std::size_t kLongestText = 4096;

// Combining marks and invisible format characters (direction marks, joiners)
// kept after one character: real writing stacks a few, and pango lays out a
// run of tens of thousands of them for seconds.
constexpr std::size_t kMostMarksPerCharacter = 6;

// `text` as it may be laid out: at most `units` UTF-16 units, cut between
// characters, with every run of marks after a character cut to
// kMostMarksPerCharacter. Only the first kMostBytesLookedAt(units) bytes are
// looked at, so the cost is bounded however long `text` is, even when it is
// nearly all marks.
std::string shownText(std::string_view text, std::size_t units = kLongestText);
// The same bound without a copy where none is needed: a view of the start of
// `text` when only its length is cut, else of `storage`, which holds the cut
// text. Every text is measured and drawn through this (the text measurer and
// the painter call it), so a text from outside is laid out bounded whatever
// path it takes.
std::string_view shownText(std::string_view text, std::string& storage, std::size_t units = kLongestText);
// How far into a text the bound looks for `units` units: far enough for
// any text whose runs of marks are within kMostMarksPerCharacter (at most
// three bytes a unit), with room for runs of tens of thousands of marks
// before the rest of the text, which is kept.
constexpr std::size_t kMostBytesLookedAt(std::size_t units)
{
    constexpr std::size_t perUnit = 64;
    return units > std::size_t(-1) / perUnit ? std::size_t(-1) : units * perUnit;
}
// The same, cut to `units` with "…" at the end when it was longer, for
// places that show the whole text (an alert, a sheet's title).
std::string shownTextWithEllipsis(std::string_view text, std::size_t units);

// A one-line text from the service as it is shown: its HTML character
// references turned back into characters (the named ones the service
// writes, &amp; &lt; &gt; &quot; &apos; &nbsp;, and numeric ones, &#38;
// &#x26;), cut to kLongestLine units between characters. A reference that
// is unknown, unfinished or names no character stays as it is. Linear in
// the text's length.
std::string decodingHTMLEntities(std::string_view text);

// Unix seconds as "MMMM d, y" ("December 14, 2026") in the handset's time
// zone.
std::string longDateText(double unixSeconds);

}
