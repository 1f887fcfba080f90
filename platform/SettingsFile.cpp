/*
 * Turns a flat map of slash-separated paths and their values into marked INI text and back, and
 * moves that text to and from disk. SettingsText writes a new section header whenever a value's
 * section differs from the one before it, showing slashes as backslashes, and escapes names and
 * values so each entry stays on one line; ParseSettingsText undoes the escapes, passes each header
 * through MapSectionName and refuses text without the marker entry. ExportSettingsFile writes a
 * temporary file beside the target and renames it over it; ReadSettingsFile bounds the read before
 * parsing, and ImportSettingsFile hands the parsed values to the store.
 */
#include "platform/SettingsFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The marker entry sits in a section of its own; ParseSettingsText accepts no text without it, and
// SettingsText refuses a real section of that name so no value can mix with it.
constexpr char kMarkerSection[] = "Quorin Settings File";
constexpr char kMarkerName[] = "Marker";
constexpr char kMarkerValue[] = "Norq Technology quorin settings 1";

// Names and values may hold anything; these characters would break a line.
std::string Escape(const std::string& text, bool isName)
{
    std::string out;
    // One extra byte covers the backslash a name may get in front; other escapes grow the string
    // as needed.
    out.reserve(text.size() + 1);
    // A name must not look like a section or a comment.
    if (isName && !text.empty() && (text[0] == '[' || text[0] == ';' || text[0] == '#'))
        out += '\\';
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        // Only a name needs '=' escaped, because the parser splits at the first unescaped '=' and
        // takes the rest as the value: name "a=b" with value "c=d" is written "a\=b=c=d", and
        // FindSeparator skips "\=" and splits at index 4.
        case '=': out += isName ? "\\=" : "="; break;
        default:
            out += c;
        }
    }
    return out;
}

// Reverses Escape; false on a lone trailing backslash or on any escape Escape never writes, such
// as "\t", so a damaged line is refused rather than read differently. The '[', ';' and '#' escapes
// are those Escape puts before a name's first character.
bool Unescape(const std::string& text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A backslash as the last character escapes nothing.
        if (++i == text.size())
            return false;
        switch (text[i]) {
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case '=':
        case '[':
        case ';':
        case '#': out += text[i]; break;
        default:
            return false;
        }
    }
    return true;
}

// The first '=' that no backslash escapes.
std::size_t FindSeparator(const std::string& line)
{
    for (std::size_t i = 0; i < line.size(); ++i) {
        // The character after a backslash is skipped, so neither "\=" nor "\\" can separate: in
        // "x\\=1" the pair at 1 and 2 is stepped over and the '=' at 3 is returned.
        if (line[i] == '\\')
            ++i;
        else if (line[i] == '=')
            return i;
    }
    return std::string::npos;
}

// The temporary file is made in the target's own folder so that rename stays within one file
// system: "a.ini" gives ".", "/a.ini" gives "/", "dir/a.ini" gives "dir".
std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

bool SettingsText(const IProfileStore::Values& values, std::string& out)
{
    std::ostringstream text;
    text << "[" << kMarkerSection << "]\n" << kMarkerName << "=" << kMarkerValue << "\n";
    // No section yet: the first value always opens one, whatever its name.
    std::optional<std::string> section;
    for (const auto& [path, value] : values) {
        const auto slash = path.rfind('/');
        // Each path splits at its last slash: "Alarms/Heart/High" gives section "Alarms/Heart" and
        // name "High"; a path without a slash has the empty section.
        const std::string thisSection = slash == std::string::npos ? std::string() : path.substr(0, slash);
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        // An empty name (a path ending in '/') or one holding a backslash would be refused by the
        // parser, so it is refused here rather than written into a file that cannot be read back.
        if (name.empty() || name.find('\\') != std::string::npos)
            return false;
        // Since section starts with no value, even the empty section gets a header, written "[]";
        // without it, values at the top level would follow the marker section and be skipped on
        // reading.
        if (section != thisSection) {
            // Sections read as the registry shows them; a line break in one
            // could not be read back.
            if (thisSection.find_first_of("\r\n") != std::string::npos || thisSection == kMarkerSection)
                return false;
            section = thisSection;
            std::string shown = thisSection;
            for (char& c : shown)
                if (c == '/')
                    c = '\\';
            text << "\n[" << shown << "]\n";
        }
        // The name is escaped as a name, the value only for backslashes and line breaks.
        text << Escape(name, true) << "=" << Escape(value, false) << "\n";
    }
    out = text.str();
    return true;
}

namespace {

// write may take fewer bytes than offered, so it is called until all are written; an interrupted
// call is retried, and an error or a zero-byte write fails.
bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool ExportSettingsFile(const IProfileStore& store, const std::string& path)
{
    const IProfileStore::Values values = store.ReadAll();
    // An empty store or an empty path fails before any file is made.
    if (values.empty() || path.empty())
        return false;
    std::string text;
    if (!SettingsText(values, text))
        return false;

    std::string temp = FolderOf(path) + "/.quorin-settings-XXXXXX";
    // mkostemp fills in the X's with a unique name and creates the file; O_CLOEXEC keeps its
    // descriptor out of any child started meanwhile.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // fsync makes the contents reach the disk before the rename can make them visible under the
    // target's name.
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    // close runs even after a failed write, and its own failure fails the export too.
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::chmod(temp.c_str(), 0600) == 0 && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

bool ParseSettingsText(const std::string& text, IProfileStore::Values& values, std::string* duplicate)
{
    // An editor may have put a byte-order mark in front.
    constexpr char kBom[] = "\xEF\xBB\xBF";
    // rfind from position 0 only tests whether the text starts with the mark, whose three bytes
    // are then dropped.
    std::istringstream lines(text.rfind(kBom, 0) == 0 ? text.substr(3) : text);
    std::string twice;
    // Values are gathered apart and moved into `values` only once the whole text is accepted.
    IProfileStore::Values read;
    bool marked = false;
    std::string section;
    std::string line;
    while (std::getline(lines, line)) {
        // Lines ending in CR LF lose the CR, so a file saved with either line ending reads alike.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Only a ';' or '#' in the first column starts a comment.
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // A lone "[" or a header without a closing bracket is malformed.
            if (line.size() < 2 || line.back() != ']')
                return false;
            section = MapSectionName(line.substr(1, line.size() - 2));
            if (section.find('\r') != std::string::npos)
                return false;
            continue;
        }
        const std::size_t separator = FindSeparator(line);
        // No separator, or one at the very start, leaves no name: malformed.
        if (separator == std::string::npos || separator == 0)
            return false;
        // "High = 140", as a hand may write it: the blanks around the
        // separator are no part of the name or the value.
        std::string rawName = line.substr(0, separator);
        std::string rawValue = line.substr(separator + 1);
        // Whether the name ended in a blank is noted before trimming: "High = 140" gives value
        // "140", while "High= 140" keeps " 140", so a value that starts with a blank can still be
        // written.
        const bool spaced = rawName.back() == ' ' || rawName.back() == '\t';
        rawName.erase(0, rawName.find_first_not_of(" \t"));
        // An all-blank name is erased whole here and refused below.
        rawName.erase(rawName.find_last_not_of(" \t") + 1);
        if (spaced)
            rawValue.erase(0, std::min(rawValue.size(), rawValue.find_first_not_of(" \t")));
        std::string name, value;
        if (rawName.empty() || !Unescape(rawName, name) || !Unescape(rawValue, value))
            return false;
        // A name holds no separator of sections.
        if (name.find_first_of("/\\") != std::string::npos)
            return false;
        // In the marker section only the marker entry counts; anything else there is skipped, not
        // stored.
        if (section == kMarkerSection) {
            if (name == kMarkerName && value == kMarkerValue)
                marked = true;
            continue;
        }
        // Values under the empty section keep their bare names, as SettingsText wrote them.
        const std::string path = section.empty() ? name : section + "/" + name;
        // emplace keeps the first value of a path; only the first path seen twice is reported.
        if (!read.emplace(path, value).second && twice.empty())
            twice = path;
    }
    // Well-formed text without the marker is still refused.
    if (!marked)
        return false;
    values = std::move(read);
    if (duplicate != nullptr)
        *duplicate = twice;
    return true;
}

bool ReadSettingsFile(const std::string& path, IProfileStore::Values& values, SettingsFileFault* fault,
                      std::string* duplicate)
{
    // Records why, when asked, and returns false for each refusal.
    auto fail = [fault](SettingsFileFault why) {
        if (fault != nullptr)
            *fault = why;
        return false;
    };
    // Binary mode hands CR bytes to the parser unchanged, where they are stripped.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return fail(SettingsFileFault::Unreadable);
    // One byte past the bound tells a file that is too large, whatever its
    // size claims (a pipe has none).
    std::string text(kMaxSettingsFileBytes + 1, '\0');
    // With kMaxSettingsFileBytes at 1048576, the buffer holds 1048577 bytes: a file that fills it
    // is too large, whatever its size says.
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A short read sets eof and fail, which is expected; only bad means the read itself failed.
    if (file.bad())
        return fail(SettingsFileFault::Unreadable);
    const auto got = static_cast<std::size_t>(file.gcount());
    if (got > kMaxSettingsFileBytes)
        return fail(SettingsFileFault::TooLarge);
    // The buffer shrinks to what was read.
    text.resize(got);
    if (!ParseSettingsText(text, values, duplicate))
        return fail(SettingsFileFault::NotSettings);
    if (fault != nullptr)
        *fault = SettingsFileFault::None;
    return true;
}

bool ImportSettingsFile(IProfileStore& store, const std::string& path)
{
    IProfileStore::Values values;
    // A rejected file stops here, before the store is touched.
    if (!ReadSettingsFile(path, values))
        return false;
    // Flush runs only once ReplaceAll has succeeded.
    return store.ReplaceAll(values) && store.Flush();
}
