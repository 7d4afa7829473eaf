/*
 * Compares and searches UTF-8 text through ICU. One shared root collator at primary strength
 * orders texts with case and accents set aside, and full case folding of UTF-16 copies tests
 * containment.
 */
#include "Collation.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>
#include <unicode/unistr.h>

#include <memory>

namespace platform {

namespace {

// The root rules at the first strength compare base letters only; made once,
// as building a collator costs far more than a comparison.
icu::Collator const* foldingCollator()
{
    // A function-local static is built once, even under concurrent first calls; if ICU fails to
    // make it, it stays null for the life of the process.
    static std::unique_ptr<icu::Collator> const collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            return std::unique_ptr<icu::Collator>();
        made->setStrength(icu::Collator::PRIMARY);
        return made;
    }();
    return collator.get();
}

}

int compareFolded(std::string_view a, std::string_view b)
{
    auto const* collator = foldingCollator();
    // Without a collator, or when the comparison fails, plain byte order is used, so case and
    // accents count again.
    if (!collator)
        return a.compare(b);
    UErrorCode status = U_ZERO_ERROR;
    auto const order = collator->compareUTF8(icu::StringPiece(a.data(), int32_t(a.size())), icu::StringPiece(b.data(), int32_t(b.size())), status);
    if (U_FAILURE(status))
        return a.compare(b);
    return int(order);
}

bool containsIgnoringCase(std::string_view text, std::string_view piece)
{
    if (piece.empty())
        return true;
    auto folded = [](std::string_view bytes) {
        return icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), int32_t(bytes.size()))).foldCase();
    };
    return folded(text).indexOf(folded(piece)) >= 0;
}

}
