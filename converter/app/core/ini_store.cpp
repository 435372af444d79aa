/*
 * Parses INI text into an ordered list of sections and their lines, reads and sets keys, and
 * prints the list back as text. Every lookup finds the section with FindSection and then scans
 * that section's lines, both through EqualNoCase; the first match wins, so a repeated section or
 * key after the first is kept in the text but never read or changed.
 */
#include "ini_store.h"

namespace ondrel {
namespace {

// Only A–Z are folded; any other byte must match exactly, so non-ASCII letters that differ only in
// case do not match.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char ca = a[i], cb = b[i];
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<char>(cb - 'A' + 'a');
        if (ca != cb) return false;
    }
    return true;
}

} // namespace

IniStore IniStore::FromText(std::string_view text) {
    IniStore store;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // A last line without an LF ends at the text's end, and pos then passes the size, which
        // ends the loop.
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == ';') continue;
        // The name is what stands between the brackets; "[Laser] ; x" does not end in "]" and is
        // read as a key line.
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            store.sections_.push_back(Section{std::string(line.substr(1, line.size() - 2)), {}});
            continue;
        }
        // Key lines before the first section are dropped.
        if (store.sections_.empty()) continue;
        std::size_t equals = line.find('=');
        Line entry;
        // A line without "=" is kept with no value, so it is written back as it was but is never
        // matched by Read or Write.
        entry.has_value = equals != std::string_view::npos;
        entry.key = std::string(line.substr(0, equals));
        if (entry.has_value) entry.value = std::string(line.substr(equals + 1));
        store.sections_.back().lines.push_back(std::move(entry));
    }
    return store;
}

IniStore::Section* IniStore::FindSection(std::string_view name) {
    for (Section& section : sections_)
        if (EqualNoCase(section.name, name)) return &section;
    return nullptr;
}

const IniStore::Section* IniStore::FindSection(std::string_view name) const {
    // The const overload reuses the non-const search and hands the pointer back as const.
    return const_cast<IniStore*>(this)->FindSection(name);
}

std::optional<std::string> IniStore::Read(std::string_view section, std::string_view key) const {
    const Section* found = FindSection(section);
    if (!found) return std::nullopt;
    for (const Line& line : found->lines)
        if (line.has_value && EqualNoCase(line.key, key)) return line.value;
    return std::nullopt;
}

void IniStore::Write(std::string_view section, std::string_view key, std::string_view value) {
    Section* found = FindSection(section);
    if (!found) {
        sections_.push_back(Section{std::string(section), {}});
        // The pointer is taken after the push_back, so a reallocation of sections_ cannot leave it
        // dangling.
        found = &sections_.back();
    }
    for (Line& line : found->lines) {
        if (line.has_value && EqualNoCase(line.key, key)) {
            line.value = std::string(value);
            return;
        }
    }
    // A new key goes after every line the section already holds.
    found->lines.push_back(Line{std::string(key), std::string(value), true});
}

std::string IniStore::ToText() const {
    std::string text;
    for (const Section& section : sections_) {
        // Dropped blank and comment lines are not restored, so a read and write round trip loses
        // them; each section ends with one empty line.
        text += "[" + section.name + "]\r\n";
        for (const Line& line : section.lines) {
            text += line.key;
            if (line.has_value) text += "=" + line.value;
            text += "\r\n";
        }
        text += "\r\n";
    }
    return text;
}

} // namespace ondrel
