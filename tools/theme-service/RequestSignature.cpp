/*
 * Decides whether a posted action or sync form carries a valid signature. refuseAction first picks
 * the scheme. The second client, known by its version and key, is checked against an HMAC over its
 * fields sorted by name. Every other action must end its plain fields with sig, pass
 * refuseKeyAndVersion and match an HMAC over the fields in posted order. refuseSync runs the same
 * key, version and nonce checks, then compares an MD5 over a fixed field order. A returned message
 * becomes the error answer, and nullopt lets the post through.
 */
#include "RequestSignature.h"

#include "platform/foundation/Crypto.h"

#include <openssl/crypto.h>

#include <algorithm>

namespace theme_service {

namespace {

bool sameText(std::string const& one, std::string const& other)
{
    // Lengths are compared first because CRYPTO_memcmp needs equal sizes. It then compares the
    // bytes in a time that does not depend on where they first differ.
    return one.size() == other.size() && CRYPTO_memcmp(one.data(), other.data(), one.size()) == 0;
}

// Every client of ours makes its nonce with the MD5 routine: 32 lower-case
// hexadecimal digits. Anything else means the nonce was never made.
bool isNonce(std::string const& text)
{
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Plain fields in posted order; file parts are not signed.
std::vector<FormField const*> plainFields(PostedForm const& form)
{
    std::vector<FormField const*> fields;
    for (auto const& field : form.fields()) {
        if (!field.isFile)
            fields.push_back(&field);
    }
    return fields;
}

}

std::string RequestSignature::actionSignedText(PostedForm const& form)
{
    std::string text;
    for (auto const* field : plainFields(form)) {
        // Only the first sig ends the text; fields posted after it are left out of the signed
        // text.
        if (field->name == "sig")
            break;
        text += field->name + "=" + field->value + "&";
    }
    // Every pair adds a trailing "&", and trimming both ends removes it. Fields a=1, b=2, sig=x
    // give "a=1&b=2", and no field before sig gives an empty text.
    std::size_t first = text.find_first_not_of('&');
    if (first == std::string::npos)
        return {};
    std::size_t last = text.find_last_not_of('&');
    return text.substr(first, last - first + 1);
}

std::string RequestSignature::sortedSignedText(PostedForm const& form)
{
    std::vector<FormField const*> fields;
    for (auto const* field : plainFields(form)) {
        // Every sig field is dropped wherever it was posted, so this scheme does not need sig to
        // come last.
        if (field->name != "sig")
            fields.push_back(field);
    }
    // stable_sort keeps repeated names in posted order, so two "id" fields are signed in the order
    // they arrived.
    std::stable_sort(fields.begin(), fields.end(), [](FormField const* one, FormField const* other) { return one->name < other->name; });
    std::string text;
    for (auto const* field : fields)
        text += field->name + "=" + field->value + "&";
    std::size_t first = text.find_first_not_of('&');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of('&') - first + 1);
}

std::string RequestSignature::actionSignature(PostedForm const& form) const
{
    return platform::hmacSha256Hex(m_signingSecret, actionSignedText(form));
}

std::string RequestSignature::syncSignature(PostedForm const& form) const
{
    // When both are posted, "on" is signed and "h" is ignored. Example: key K, t 5, h X and nonce
    // N sign "key=K&t=5&h=X&nonce=N" with the secret appended.
    std::string answerPair = form.has("on") ? "on=" + form.valueOr("on") : "h=" + form.valueOr("h");
    std::string text = "key=" + form.valueOr("key") + "&t=" + form.valueOr("t") + "&" + answerPair
        + "&nonce=" + form.valueOr("nonce");
    return platform::MD5Encode(text + m_signingSecret);
}

std::optional<std::string> RequestSignature::refuseKeyAndVersion(PostedForm const& form) const
{
    auto key = form.value("key");
    // The checks run key, then version, then nonce, so a wrong key is reported before an old
    // version.
    if (!key || !sameText(*key, m_clientKey))
        return "Invalid API key.";
    if (form.valueOr("version") != kClientVersion)
        return "This version of the app is no longer supported. Please update.";
    if (!isNonce(form.valueOr("nonce")))
        return "Invalid request signature.";
    return std::nullopt;
}

std::optional<std::string> RequestSignature::refuseSortedAction(PostedForm const& form) const
{
    auto signature = form.value("sig");
    // refuseAction has already matched this client's key and version, so only the nonce and the
    // HMAC under its own secret remain to check.
    if (!signature || !isNonce(form.valueOr("nonce")))
        return "Invalid request signature.";
    if (!sameText(*signature, platform::hmacSha256Hex(m_sortedSigningSecret, sortedSignedText(form))))
        return "Invalid request signature.";
    return std::nullopt;
}

std::optional<std::string> RequestSignature::refuseAction(PostedForm const& form) const
{
    // When no second key is configured this is always false, and every action takes the ordered
    // path below.
    bool sortedClient = !m_sortedClientKey.empty() && form.valueOr("version") == kSortedClientVersion
        && sameText(form.valueOr("key"), m_sortedClientKey);
    if (sortedClient)
        return refuseSortedAction(form);

    auto fields = plainFields(form);
    // The signature comes last; a field after it was never signed.
    if (fields.empty() || fields.back()->name != "sig")
        return "Invalid request signature.";
    if (auto problem = refuseKeyAndVersion(form))
        return problem;
    // fields.back() is the sig checked above. File parts are not in plainFields, so they may still
    // follow it.
    if (!sameText(fields.back()->value, actionSignature(form)))
        return "Invalid request signature.";
    return std::nullopt;
}

std::optional<std::string> RequestSignature::refuseSync(PostedForm const& form) const
{
    // A sync post signs either on or h, so one of them must be present before the signature can be
    // rebuilt.
    if (!form.has("sig") || (!form.has("on") && !form.has("h")))
        return "Invalid request signature.";
    if (auto problem = refuseKeyAndVersion(form))
        return problem;
    if (!sameText(form.valueOr("sig"), syncSignature(form)))
        return "Invalid request signature.";
    return std::nullopt;
}

}
