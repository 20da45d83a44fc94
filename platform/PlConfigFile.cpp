/*
 * Reads and writes an INI-style settings file, held as ordered sections of ordered name and value
 * pairs. load parses a whole file into a new list and replaces the current one only when the read
 * succeeds. value, setValue and the other accessors work on that list in memory. save writes it
 * out with the unnamed section first, creating missing folders. Values are escaped on save and
 * unescaped on load, so line breaks, backslashes and blanks at either end survive the round trip.
 */
#include "platform/PlConfigFile.h"

#include "foundation/BcInputFile.h"
#include "foundation/BcOutputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A settings file is small; anything much larger is not one of ours.
static constexpr long maxFileSize = 4 * 1024 * 1024;

// Strips spaces, tabs and carriage returns from both ends; an all-blank string gives an empty one.
static std::string trimmed(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

static bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// Values keep their line: a line feed or a backslash inside is escaped. A
// value that begins or ends with a blank, or begins with a quote, is written
// in quotes, so that it comes back exactly as it was.
static std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    // A value " a" is written as "" a"", and a value "x" with its quotes is written as ""x""; load
    // strips one outer pair of quotes, giving back the original.
    if (!text.empty() && (isBlank(text.front()) || isBlank(text.back()) || text.front() == '"'))
        return '"' + out + '"';
    return out;
}

static std::string unescaped(const std::string& written)
{
    std::string text = written;
    // Only a value at least two characters long and quoted at both ends loses its outer quotes.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash before n or r becomes that control character, any other pair keeps its
        // second character, and a lone final backslash is kept.
        if (text[i] == '\\' && i + 1 < text.size()) {
            char next = text[++i];
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool PlConfigFile::load(const std::string& path)
{
    // Only a regular file is read, and the open never waits: a FIFO in the
    // settings file's place must not hold up the start.
    BcArray<unsigned char> content;
    if (!BcInputFile::readAll(path, maxFileSize, content))
        return false;
    const std::string bytes(reinterpret_cast<const char*>(content.data()), size_t(content.count()));

    std::vector<Section> parsed;
    // parsed[0] is always the unnamed section: values before any header go there, and the moves
    // below never touch it.
    parsed.push_back(Section{});
    // The section that the next values go to.
    size_t current = 0;
    size_t start = 0;
    // The <= lets the last line be read even without a final line feed; an empty file yields one
    // empty line and no values.
    while (start <= bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = trimmed(bytes.substr(start, end - start));
        start = end + 1;
        // Lines starting with # or ; are comments.
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            std::string name = line.substr(1, line.size() - 2);
            Section* existing = nullptr;
            // Names stay unique in parsed, because each header either adds a section or reuses the
            // one it names.
            for (Section& section : parsed)
                if (section.name == name)
                    existing = &section;
            if (!existing) {
                parsed.push_back(Section{name, {}});
                current = parsed.size() - 1;
            } else if (name.empty()) {
                // "[]" goes back to the values before the first header; that
                // section stays first, where a save writes it.
                current = 0;
            } else if (existing != &parsed.back()) {
                // A section named twice continues where it was first named.
                Section moved = std::move(*existing);
                // The earlier section moves to the end with its values, after every section seen
                // so far, and current points at it.
                parsed.erase(parsed.begin() + (existing - parsed.data()));
                parsed.push_back(std::move(moved));
                current = parsed.size() - 1;
            } else {
                current = parsed.size() - 1;
            }
            continue;
        }
        size_t equals = line.find('=');
        // A line that is neither a header nor contains = is skipped.
        if (equals == std::string::npos)
            continue;
        std::string name = trimmed(line.substr(0, equals));
        // The value is trimmed before unescaping, so only quotes keep blanks at its ends.
        std::string text = unescaped(trimmed(line.substr(equals + 1)));
        if (name.empty())
            continue;
        bool replaced = false;
        // A name repeated within a section keeps its first position and its last value.
        for (auto& entry : parsed[current].values) {
            if (entry.first == name) {
                entry.second = text;
                replaced = true;
            }
        }
        if (!replaced)
            parsed[current].values.emplace_back(name, text);
    }
    // Sections change only here, so a failed read leaves the old values in place.
    sections = std::move(parsed);
    return true;
}

static bool makeFolders(const std::string& folder)
{
    if (folder.empty())
        return true;
    struct stat info;
    // An existing path counts only if it is a folder.
    if (::stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    size_t slash = folder.find_last_of('/');
    // Parents are made first; a leading slash stops the recursion at the root.
    if (slash != std::string::npos && slash > 0 && !makeFolders(folder.substr(0, slash)))
        return false;
    // EEXIST covers a folder made by another process between stat and mkdir.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool PlConfigFile::save(const std::string& path) const
{
    // The values of the unnamed section come first: written after a header
    // they would belong to that header's section when read back.
    std::string text;
    if (const Section* unnamed = find(std::string()))
        for (const auto& entry : unnamed->values)
            text += entry.first + '=' + escaped(entry.second) + '\n';
    for (const Section& section : sections) {
        if (section.name.empty())
            continue;
        // A blank line separates sections, but none is written at the very start.
        if (!text.empty())
            text += '\n';
        text += '[' + section.name + "]\n";
        for (const auto& entry : section.values)
            text += entry.first + '=' + escaped(entry.second) + '\n';
    }

    size_t slash = path.find_last_of('/');
    // A path without a slash needs no folder.
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    if (!makeFolders(folder))
        return false;
    return BcOutputFile::write(path, text.data(), text.size());
}

const PlConfigFile::Section* PlConfigFile::find(const std::string& section) const
{
    for (const Section& s : sections)
        if (s.name == section)
            return &s;
    return nullptr;
}

PlConfigFile::Section& PlConfigFile::findOrAdd(const std::string& section)
{
    for (Section& s : sections)
        if (s.name == section)
            return s;
    // A missing section is added at the end, so it is saved last.
    sections.push_back(Section{section, {}});
    return sections.back();
}

bool PlConfigFile::value(const std::string& section, const std::string& name, std::string& out) const
{
    const Section* s = find(section);
    if (!s)
        return false;
    // Returns the first match; out is untouched when the section or the name is missing.
    for (const auto& entry : s->values) {
        if (entry.first == name) {
            out = entry.second;
            return true;
        }
    }
    return false;
}

void PlConfigFile::setValue(const std::string& section, const std::string& name, const std::string& text)
{
    Section& s = findOrAdd(section);
    for (auto& entry : s.values) {
        if (entry.first == name) {
            entry.second = text;
            return;
        }
    }
    s.values.emplace_back(name, text);
}

bool PlConfigFile::parseInt32(const std::string& text, int& out)
{
    std::string digits = trimmed(text);
    if (digits.empty())
        return false;
    size_t i = digits[0] == '-' || digits[0] == '+' ? 1 : 0;
    // At most ten digits after the sign, which keeps number well inside long long.
    if (i == digits.size() || digits.size() - i > 10)
        return false;
    long long number = 0;
    for (; i < digits.size(); ++i) {
        if (digits[i] < '0' || digits[i] > '9')
            return false;
        number = number * 10 + (digits[i] - '0');
    }
    if (digits[0] == '-')
        number = -number;
    // Both signed and unsigned 32-bit text is accepted: 4294967295 reads as -1 and -5 as -5, while
    // 4294967296 or -2147483649 fails.
    if (number < -2147483648LL || number > 4294967295LL)
        return false;
    out = int(static_cast<unsigned int>(number & 0xFFFFFFFFLL));
    return true;
}

bool PlConfigFile::intValue(const std::string& section, const std::string& name, int& out) const
{
    std::string text;
    return value(section, name, text) && parseInt32(text, out);
}

void PlConfigFile::setIntValue(const std::string& section, const std::string& name, int number)
{
    setValue(section, name, std::to_string(number));
}

bool PlConfigFile::hasSection(const std::string& section) const
{
    return find(section) != nullptr;
}

void PlConfigFile::removeSection(const std::string& section)
{
    for (size_t i = 0; i < sections.size(); ++i) {
        if (sections[i].name == section) {
            // Only the first section with that name is removed; load and findOrAdd keep names
            // unique.
            sections.erase(sections.begin() + long(i));
            return;
        }
    }
}

void PlConfigFile::removeValue(const std::string& section, const std::string& name)
{
    for (Section& s : sections) {
        if (s.name != section)
            continue;
        for (size_t i = 0; i < s.values.size(); ++i) {
            if (s.values[i].first == name) {
                s.values.erase(s.values.begin() + long(i));
                return;
            }
        }
    }
}

std::vector<std::string> PlConfigFile::names(const std::string& section) const
{
    std::vector<std::string> out;
    if (const Section* s = find(section))
        for (const auto& entry : s->values)
            out.push_back(entry.first);
    return out;
}

std::vector<std::string> PlConfigFile::sectionNames() const
{
    std::vector<std::string> out;
    // The unnamed section is listed as an empty name when it exists, which it always does after a
    // successful load.
    for (const Section& section : sections)
        out.push_back(section.name);
    return out;
}
