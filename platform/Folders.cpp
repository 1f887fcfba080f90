/*
 * Finds the user's home, configuration and documents folders, and creates or tests folders. Home
 * reads only $HOME, while UserHomeFolder falls back to the password database and finally "/".
 * GetMyDocumentsFolder tries $XDG_DOCUMENTS_DIR, then the XDG_DOCUMENTS_DIR line of user-dirs.dirs
 * under UserConfigFolder, then $HOME/Documents. It reports a folder only once
 * CreateFolderWithParents has confirmed it is a directory.
 */
#include "platform/Folders.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <vector>
#include <system_error>
#include <unistd.h>

namespace {

std::string Home()
{
    const char* home = std::getenv("HOME");
    return home != nullptr ? std::string(home) : std::string();
}

// Reads XDG_DOCUMENTS_DIR="$HOME/..." from the user-dirs file.
std::string FromUserDirsFile(const std::string& home)
{
    // With no configuration folder there is no user-dirs file to read, so the caller moves on to
    // $HOME/Documents.
    const std::string configHome = UserConfigFolder();
    if (configHome.empty())
        return {};
    std::ifstream file(configHome + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(file, line)) {
        // A prefix test; a line shorter than the key just compares unequal, and the first matching
        // line decides the result.
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::string value = line.substr(key.size());
        // Strips one pair of surrounding quotes. For example, "\"$HOME/Docs\"" with home /home/a
        // becomes $HOME/Docs, and then /home/a/Docs below.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // Only a literal leading $HOME is expanded; any other variable stays in the text as
        // written.
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        // A documents entry equal to the home folder means "not set".
        if (value.empty() || value == home || value == home + "/")
            return {};
        return value;
    }
    return {};
}

} // namespace

std::string UserConfigFolder()
{
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0')
        return xdg;
    const std::string home = Home();
    return home.empty() ? std::string() : home + "/.config";
}

bool CreateFolderWithParents(const std::string& path)
{
    if (path.empty())
        return false;
    // Each folder made here is the user's own; one that exists keeps the
    // mode its owner gave it.
    for (std::size_t end = path.find('/', 1); ; end = path.find('/', end + 1)) {
        const std::string part = path.substr(0, end);
        // A failure other than EEXIST stops the walk. The is_directory test below then decides,
        // which also returns false when the name exists as a plain file.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            break;
        if (end == std::string::npos)
            break;
    }
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

bool GetMyDocumentsFolder(std::string& out)
{
    const std::string home = Home();
    std::string folder;
    if (const char* env = std::getenv("XDG_DOCUMENTS_DIR"); env != nullptr && *env != '\0')
        folder = env;
    if (folder.empty())
        folder = FromUserDirsFile(home);
    if (folder.empty() && !home.empty())
        folder = home + "/Documents";
    // `out` is assigned only on success, so a failed call leaves the caller's value as it was.
    if (folder.empty() || !CreateFolderWithParents(folder))
        return false;
    out = folder;
    return true;
}


bool CanWriteInFolder(const std::string& path)
{
    std::string probe = path + "/.quorin-write-XXXXXX";
    // mkstemp replaces the XXXXXX in place, which is why a mutable copy of the name is passed. It
    // creates the file exclusively, so the probe never opens an existing file.
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

std::string UserHomeFolder()
{
    if (const std::string home = Home(); !home.empty())
        return home;
    struct passwd entry {};
    struct passwd* found = nullptr;
    // This is a fixed-size buffer. If the entry does not fit, getpwuid_r fails and the result
    // falls through to "/".
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr
        && found->pw_dir != nullptr && *found->pw_dir != '\0')
        return found->pw_dir;
    return "/";
}
