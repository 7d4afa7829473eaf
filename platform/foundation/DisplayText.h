#pragma once

#include <string>
#include <string_view>

namespace platform {

// `text` with its HTML character references turned back into characters:
// the named ones the service writes (&amp; &lt; &gt; &quot; &apos; &nbsp;)
// and numeric ones (&#38; &#x26;). A reference that is unknown, unfinished
// or names no character stays as it is.
std::string decodingHTMLEntities(std::string_view text);

// Unix seconds as "MMMM d, y" ("December 14, 2026") in the handset's time
// zone.
std::string longDateText(double unixSeconds);

}
