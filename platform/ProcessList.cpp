/*
 * Takes a snapshot of running processes by walking the numeric entries of a proc-style folder and
 * reading each one's comm and cmdline files. CProcProcessList reads the real folder or a test
 * root, and CFixedProcessList hands out a fixed list through the same interface while counting
 * calls. CommandBaseName reduces a NUL-separated command line to the base name of its first word.
 */
#include "platform/ProcessList.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

namespace {

// Empty when it cannot be read: a process that ends while it is read
// fails the read itself, which must not end the snapshot.
std::string ReadSmallFile(const std::string& path)
{
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[4096];
    // The loop reads until end of file instead of trusting a file size, since proc files report a
    // size of 0.
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // A failed read discards any partial text, so the caller sees the same empty result as for
        // a file that could not be opened.
        if (n < 0) {
            text.clear();
            break;
        }
        if (n == 0)
            break;
        text.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return text;
}

bool IsPid(const char* name)
{
    // An empty name is rejected, and any non-digit rejects the entry, so ".", ".." and "self" are
    // skipped.
    if (*name == '\0')
        return false;
    for (; *name != '\0'; ++name)
        if (std::isdigit(static_cast<unsigned char>(*name)) == 0)
            return false;
    return true;
}

} // namespace

std::string CommandBaseName(const std::string& cmdline)
{
    // Arguments in cmdline are NUL-separated. For example, "/usr/bin/wine\0prog.exe" gives the
    // first word "/usr/bin/wine" and the base name "wine". With no NUL, the whole text is the
    // first word.
    const std::string first = cmdline.substr(0, cmdline.find('\0'));
    const auto slash = first.find_last_of("/\\");
    return slash == std::string::npos ? first : first.substr(slash + 1);
}

bool CProcProcessList::Snapshot(std::vector<ProcessEntry>& processes) const
{
    processes.clear();
    DIR* proc = opendir(m_root.c_str());
    if (proc == nullptr)
        return false;
    while (const dirent* entry = readdir(proc)) {
        if (!IsPid(entry->d_name))
            continue;
        const std::string folder = m_root + "/" + entry->d_name;
        ProcessEntry process;
        // IsPid has already limited the name to digits, so it parses as a number.
        process.pid = std::stoi(entry->d_name);
        process.name = ReadSmallFile(folder + "/comm");
        // comm ends with a newline, which would otherwise become part of the name.
        if (!process.name.empty() && process.name.back() == '\n')
            process.name.pop_back();
        process.commandName = CommandBaseName(ReadSmallFile(folder + "/cmdline"));
        // A process that ended meanwhile has neither.
        if (!process.name.empty() || !process.commandName.empty())
            processes.push_back(std::move(process));
    }
    closedir(proc);
    return true;
}

const IProcessList& SystemProcessList()
{
    // A function-local static is built once, on first use, and is shared by every caller.
    static const CProcProcessList list;
    return list;
}

bool CFixedProcessList::Snapshot(std::vector<ProcessEntry>& processes) const
{
    // The counter is mutable so that the const Snapshot can count every call, including calls made
    // while the list is marked unavailable.
    ++m_snapshots;
    // When unavailable, the caller gets an empty list along with false.
    processes = m_available ? m_processes : std::vector<ProcessEntry>{};
    return m_available;
}
