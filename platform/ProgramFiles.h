#pragma once
// Where the program finds the files it ships and the user's own copies of
// some of them. Found from the program's own path, never from the folder
// it was started in, and without any environment variable: installed, the
// files sit in a data folder beside bin/ and the libraries in the lib
// folder beside it; in the build folder everything sits beside the program.
#include <filesystem>
#include <string>

struct ProgramFolders {
    std::filesystem::path program;   // the folder of the program file
    std::filesystem::path data;      // the files the program ships
    std::filesystem::path libraries; // the libraries it loads
    std::filesystem::path settings;  // the user's own copies ("CustomSpecies&Breeds.txt", ...)
};

// The folders of the program at `programFile`, with the user's settings in
// `settingsFolder`. The installed layout is taken when its data folder
// exists; anything else is the build folder's layout.
ProgramFolders ProgramFoldersOf(const std::filesystem::path& programFile, const std::filesystem::path& settingsFolder);

// The shipped file `name` in the data folder; empty when it is not there.
std::filesystem::path FindProgramFile(const ProgramFolders& folders, const std::string& name);

// A file the user may supply: the copy in the settings folder, else the
// shipped one; empty when neither is there.
std::filesystem::path FindUserOrProgramFile(const ProgramFolders& folders, const std::string& name);

// The library `name`: beside the program when it is there, else in the
// libraries folder (whether or not it exists there).
std::filesystem::path ProgramLibraryPath(const ProgramFolders& folders, const std::string& name);
