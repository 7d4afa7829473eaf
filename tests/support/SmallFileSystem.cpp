/*
 * Mounts a size-limited tmpfs over a folder so that writes into it meet a real full disk. fill()
 * writes a hidden file until writes fail, then trims it back, and empty() removes that file. If
 * the mount fails, the constructor records the reason in m_why instead of throwing, and fill() and
 * empty() then do nothing. commandWithFullFolder() mounts nothing itself: it builds a shell line
 * that gives one command a private mount namespace, copies the folder's contents onto the tmpfs
 * and fills it before the command runs.
 */
#include "SmallFileSystem.h"

#include "TestSupport.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace testing_support {

namespace {
constexpr char const* kFillName = ".small-file-system-fill";

// Wraps text in single quotes for the shell; each embedded quote becomes '\'' (close, escaped
// quote, reopen), so it's becomes 'it'\''s'.
std::string quoted(std::string const& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}
}

SmallFileSystem::SmallFileSystem(std::filesystem::path folder, std::uintmax_t bytes)
    : m_folder(std::move(folder))
{
    std::error_code ignored;
    // An error here is ignored on purpose: if the folder cannot be made, mount fails below and its
    // errno is what lands in m_why.
    std::filesystem::create_directories(m_folder, ignored);
    std::string const options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", m_folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        m_why = std::string("no small file system can be mounted here: ") + std::strerror(errno);
        return;
    }
    m_mounted = true;
}

SmallFileSystem::~SmallFileSystem()
{
    // MNT_DETACH lets the unmount go through even while files inside are still open.
    if (m_mounted)
        ::umount2(m_folder.c_str(), MNT_DETACH);
}

bool SmallFileSystem::fill(std::uintmax_t leave)
{
    if (!m_mounted)
        return false;
    // O_APPEND means a second fill() adds to the same hidden file.
    int descriptor = ::open((m_folder / kFillName).c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (descriptor < 0)
        return false;
    std::vector<char> page(4096, 'x');
    std::uintmax_t written = 0;
    // Writes page after page until write returns 0 or -1, which on a full tmpfs is ENOSPC; a short
    // final write still counts.
    for (;;) {
        ssize_t count = ::write(descriptor, page.data(), page.size());
        if (count <= 0)
            break;
        written += std::uintmax_t(count);
    }
    // Give back what was asked to be left, a page at a time.
    std::uintmax_t const keep = written > leave ? written - leave : 0;
    // Rounded down to whole pages. For example, with 40960 written and leave 5000, keep is 35960,
    // and the file is cut to 32768, which frees 8192 bytes.
    bool const shrunk = ::ftruncate(descriptor, off_t(keep / 4096 * 4096)) == 0;
    ::close(descriptor);
    return shrunk;
}

void SmallFileSystem::empty()
{
    if (m_mounted)
        ::unlink((m_folder / kFillName).c_str());
}

std::string SmallFileSystem::commandWithFullFolder(std::filesystem::path const& folder, std::uintmax_t leave, std::string const& command)
{
    // Probes whether a mount namespace can be made here; the empty answer tells the caller to
    // skip.
    if (runShell("unshare -m true 2>/dev/null") != 0)
        return {};
    std::string const staging = folder.string() + ".before-full";
    std::string const fill = (folder / kFillName).string();
    // The folder is copied aside, a 1 MiB tmpfs is mounted over it, and the copy is put back. dd
    // then fills the tmpfs with zeroes and truncate gives back leave rounded down to pages. `;
    // true` stops dd's failure on the full disk from breaking the chain, and exec hands the
    // command's exit status back.
    std::string const script = "mkdir -p " + quoted(folder.string()) + " && rm -rf " + quoted(staging) + " && cp -a " + quoted(folder.string())
        + " " + quoted(staging) + " && mount -t tmpfs -o size=1m,mode=0755 tmpfs " + quoted(folder.string()) + " && cp -a " + quoted(staging)
        + "/. " + quoted(folder.string()) + " && rm -rf " + quoted(staging) + " && { dd if=/dev/zero of=" + quoted(fill)
        + " bs=4096 2>/dev/null; truncate -s -" + std::to_string(leave / 4096 * 4096) + " " + quoted(fill) + "; true; } && exec " + command;
    // Private propagation keeps the mount out of the outer namespace, and the whole script is
    // quoted again as one sh -c argument.
    return "unshare -m --propagation private sh -c " + quoted(script);
}

}
