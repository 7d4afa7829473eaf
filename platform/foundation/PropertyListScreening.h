#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// libplist trusts what it reads: it stops the process on some strings,
// recurses once per level of nesting, and unpacks a binary list's shared
// objects once per reference. These checks look at the bytes first, without
// recursing, so that such a file is merely unreadable.

// Deeper than any list a handset writes; fewer values than a hostile list
// would make the library unpack from a few hundred bytes.
inline constexpr int kMaximumPropertyListDepth = 512;
inline constexpr std::size_t kMaximumPropertyListValues = std::size_t(1) << 18;
// A binary list refers to its objects by number, so one object of a few KB
// referred to a hundred thousand times unpacks to gigabytes from a file of a
// few hundred KB. What the texts and data unpack to, each counted once per
// reference, and the references the file holds, are bounded well above any
// list a handset keeps. Reading takes time in step with what is unpacked,
// about a quarter of a second at the bytes' bound (30,000 references to one
// text of 512 bytes), which is where reading is still quick.
inline constexpr std::uint64_t kMaximumPropertyListBytes = std::uint64_t(16) << 20;
inline constexpr std::uint64_t kMaximumPropertyListReferences = std::uint64_t(1) << 16;

// A binary list whose table can be walked in bounds, whose objects form no
// cycle, nest no deeper, unpack to no more values and bytes and hold no
// more references than the bounds above,
// whose UTF-16 texts hold no U+0000 and whose dates fit 32-bit seconds.
bool isBinaryPropertyListReadable(std::string_view bytes);

// An XML list without a NUL byte (XML has no place for one, and the library
// stops the process on a key or text that holds one) whose arrays and
// dictionaries nest no deeper than the bound.
bool isXmlPropertyListReadable(std::string_view bytes);

}
