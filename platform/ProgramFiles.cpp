/*
 * Works out the program, data, library and settings folders from the program file's path, then
 * finds shipped files, user-supplied copies and libraries in them. The installed layout is chosen
 * only when its data folder exists; otherwise everything is looked up beside the program.
 */
#include "platform/ProgramFiles.h"

#include <system_error>

namespace {

// From the build: the data and library folders as seen from bin/.
#ifndef QUORIN_DATA_FROM_BIN
#define QUORIN_DATA_FROM_BIN "../share/quorin"
#endif
#ifndef QUORIN_LIB_FROM_BIN
#define QUORIN_LIB_FROM_BIN "../lib/quorin"
#endif

bool IsFile(const std::filesystem::path& path)
{
    std::error_code error;
    // The error_code form of the test does not throw; an unreadable path simply counts as no file.
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

}  // namespace

ProgramFolders ProgramFoldersOf(const std::filesystem::path& programFile, const std::filesystem::path& settingsFolder)
{
    ProgramFolders folders;
    folders.program = programFile.parent_path();
    folders.settings = settingsFolder;
    // lexically_normal folds the ".." without touching the disk. For example, /opt/q/bin/quorin
    // gives /opt/q/bin/../share/quorin, which becomes /opt/q/share/quorin.
    const std::filesystem::path installedData = (folders.program / QUORIN_DATA_FROM_BIN).lexically_normal();
    std::error_code error;
    // An error while testing counts the same as a missing folder, which selects the build layout.
    const bool installed = std::filesystem::is_directory(installedData, error);
    folders.data = installed ? installedData : folders.program;
    folders.libraries = installed ? (folders.program / QUORIN_LIB_FROM_BIN).lexically_normal() : folders.program;
    return folders;
}

std::filesystem::path FindProgramFile(const ProgramFolders& folders, const std::string& name)
{
    // An empty data folder finds nothing, rather than resolving `name` against the working
    // directory.
    if (folders.data.empty())
        return {};
    const std::filesystem::path path = folders.data / name;
    return IsFile(path) ? path : std::filesystem::path();
}

std::filesystem::path FindUserOrProgramFile(const ProgramFolders& folders, const std::string& name)
{
    // The user's copy in the settings folder takes precedence over the shipped file.
    if (!folders.settings.empty() && IsFile(folders.settings / name))
        return folders.settings / name;
    return FindProgramFile(folders, name);
}

std::filesystem::path ProgramLibraryPath(const ProgramFolders& folders, const std::string& name)
{
    const std::filesystem::path beside = folders.program / name;
    // A library beside the program takes precedence, so a build folder's copy is used even when
    // installed folders exist.
    return IsFile(beside) ? beside : folders.libraries / name;
}
