/*
 * Parses a species-and-breed text file into a bounded table of species, each with its breeds and,
 * when the header asks for it, parallel breed numbers. Read takes the bytes one by one, dropping
 * quotes and ending a line at CR or LF. endLine treats the first non-empty line as the header and
 * hands each later line to AddLine. AddLine carries the last species name forward and counts
 * everything cut or dropped in a Cuts record, which NotesOf turns into log lines. ReadFolders
 * chooses the file, and AddOwnSpecies may later append the patient's species.
 */
#include "patient/SpeciesList.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

// What did not fit, counted while reading.
struct Cuts {
    int longLines = 0;
    // A flag rather than a count, because reading stops at the first line over the limit.
    bool linesIgnored = false;
    int longNames = 0;
    int longNumbers = 0;
    int speciesLines = 0;
    int breeds = 0;
    int orphans = 0;
};

// Cuts `text` to `max` bytes without leaving half a UTF-8 character; true
// when it was longer.
bool Cut(std::string& text, std::size_t max)
{
    // The limit is in bytes, and a cut counts as long even when the trimmed text ends up shorter
    // than max.
    if (text.size() <= max)
        return false;
    text.resize(max);
    // Steps back over continuation bytes (10xxxxxx) to the lead byte of the last character.
    std::size_t lead = text.size();
    while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead > 0) {
        const auto byte = static_cast<unsigned char>(text[lead - 1]);
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        // Drops a character whose lead byte needs more bytes than remain. With max 3 on "ab" plus
        // a 3-byte character: the resize keeps "ab" and lead byte 0xE2 at index 2, and 2 + 3 > 3,
        // so the text becomes "ab".
        if (lead - 1 + length > text.size())
            text.resize(lead - 1);
    }
    return true;
}

void AddLine(const std::string& line, bool hasNumbers, std::string& current, std::vector<SpeciesBreeds>& species,
             Cuts& cuts)
{
    // With no tab, the whole line is a breed, and so is everything after a leading tab; both cases
    // fall back to the current species.
    const std::size_t tab = line.find('\t');
    std::string name = tab == std::string::npos ? std::string() : line.substr(0, tab);
    const std::string rest = tab == std::string::npos ? line : line.substr(tab + 1);
    if (name.empty())
        name = current;
    // A nameless line before any species line has nothing to belong to.
    if (name.empty()) {
        ++cuts.orphans;
        return;
    }
    // Set before the species-limit check, so continuation lines after a refused species carry its
    // name and are counted as refused too.
    current = name;
    const std::size_t secondTab = rest.find('\t');
    std::string breed = rest.substr(0, secondTab);
    // The number is everything after the second tab, further tabs included.
    std::string number = hasNumbers && secondTab != std::string::npos ? rest.substr(secondTab + 1) : std::string();
    // Each true adds 1 to the count.
    cuts.longNames += Cut(name, CSpeciesList::kMaxNameLength) + Cut(breed, CSpeciesList::kMaxNameLength);
    cuts.longNumbers += Cut(number, CSpeciesList::kMaxNumberLength);

    // Matching uses the cut name, so lines of one species need not be adjacent: a later line with
    // the same name adds to the existing entry.
    auto entry = std::find_if(species.begin(), species.end(), [&](const SpeciesBreeds& s) { return s.name == name; });
    if (entry == species.end()) {
        if (species.size() == CSpeciesList::kMaxSpecies) {
            ++cuts.speciesLines;
            return;
        }
        entry = species.insert(species.end(), SpeciesBreeds{name, {}, {}});
    }
    // A line with an empty breed still creates its species, with no breed.
    if (breed.empty())
        return;
    if (entry->breeds.size() == CSpeciesList::kMaxBreeds) {
        ++cuts.breeds;
        return;
    }
    entry->breeds.push_back(std::move(breed));
    // numbers grows only together with breeds, so numbers[i] is the number of breeds[i].
    if (hasNumbers)
        entry->numbers.push_back(std::move(number));
}

std::vector<std::string> NotesOf(const std::string& file, const Cuts& cuts)
{
    std::vector<std::string> notes;
    // Counts of zero give no note.
    const auto note = [&](int count, const std::string& what) {
        if (count > 0)
            notes.push_back(file + ": " + std::to_string(count) + " " + what);
    };
    note(cuts.longLines, "line(s) longer than 59 characters cut");
    if (cuts.linesIgnored)
        notes.push_back(file + ": lines after the 1999th ignored");
    note(cuts.longNames, "species or breed name(s) longer than 49 characters cut");
    note(cuts.longNumbers, "breed number(s) longer than 9 characters cut");
    note(cuts.speciesLines, "line(s) of species after the 25th ignored");
    note(cuts.breeds, "breed(s) after the 500th of a species ignored");
    note(cuts.orphans, "line(s) without a species ignored");
    return notes;
}

} // namespace

CSpeciesList CSpeciesList::ReadFolders(const ProgramFolders& folders)
{
    // The custom file is tried before the shipped one. The first path that is non-empty and opens
    // is read whatever its content, and the other is not opened.
    for (const std::filesystem::path& path :
         {FindUserOrProgramFile(folders, kCustomFileName), FindProgramFile(folders, kFileName)}) {
        // Binary mode keeps CR bytes, which Read treats as line ends itself.
        std::ifstream file(path, std::ios::binary);
        if (path.empty() || !file.is_open())
            continue;
        CSpeciesList list = Read(file, path.filename().string());
        list.m_path = path;
        return list;
    }
    // Neither opened: the list is empty, with no file name or path and a single note.
    CSpeciesList none;
    none.m_notes.push_back(std::string(kFileName) + " was not found in " + folders.data.string()
                           + ": the breed list holds only the patient's own.");
    return none;
}

CSpeciesList CSpeciesList::Read(std::istream& in, const std::string& fileName)
{
    CSpeciesList list;
    list.m_fileName = fileName;
    Cuts cuts;
    std::string line;
    bool header = true;
    std::size_t lines = 0;
    std::string current;

    // False once the table has taken all the lines it may.
    const auto endLine = [&] {
        cuts.longLines += Cut(line, kMaxLineLength);
        if (line.empty())
            return true;
        if (header) {
            // "Number" anywhere in the header, case-sensitive, turns on the number column for the
            // whole file; the header is never a data line.
            list.m_hasNumbers = line.find("Number") != std::string::npos;
            header = false;
        } else if (lines == kMaxLines) {
            cuts.linesIgnored = true;
            return false;
        } else {
            ++lines;
            AddLine(line, list.m_hasNumbers, current, list.m_species, cuts);
        }
        line.clear();
        return true;
    };

    bool more = true;
    for (std::istreambuf_iterator<char> it(in), end; more && it != end; ++it) {
        const char c = *it;
        // Quotes are dropped before the length limit, so they never count toward it.
        if (c == '"')
            continue;
        if (c == '\r' || c == '\n')
            more = endLine();
        else if (line.size() <= kMaxLineLength)
            line += c;  // one more than fits tells a long line
    }
    // The last line may lack a line end; it is ended here unless reading already stopped.
    if (more)
        endLine();
    list.m_notes = NotesOf(fileName, cuts);
    return list;
}

int CSpeciesList::Find(std::string_view species) const
{
    const auto it = std::find_if(m_species.begin(), m_species.end(),
                                 [&](const SpeciesBreeds& s) { return s.name == species; });
    return it == m_species.end() ? -1 : static_cast<int>(it - m_species.begin());
}

int CSpeciesList::AddOwnSpecies(const std::string& species, const std::string& breed)
{
    // Fails when the table already holds 25 species, which a file can fill by itself.
    if (species.empty() || m_species.size() >= kMaxSpecies || Find(species) >= 0)
        return -1;
    SpeciesBreeds own{species, {breed.empty() ? std::string("Unknown") : breed}, {}};
    // A number is added only with the column, keeping numbers parallel to breeds.
    if (m_hasNumbers)
        own.numbers.push_back(kOwnSpeciesNumber);
    m_species.push_back(std::move(own));
    return static_cast<int>(m_species.size()) - 1;
}
