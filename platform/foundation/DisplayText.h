#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// A one-line text from the service (a name, a caption) is cut to this many
// UTF-16 units: a row shows a few dozen, and laying out a name of a
// megabyte, or of tens of thousands of combining marks, would take seconds.
constexpr std::size_t kLongestLine = 512;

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
