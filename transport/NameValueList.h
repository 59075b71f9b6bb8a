// An ordered list of NAME=VALUE pairs, and the parser of the texts that carry them.
#pragma once

#include <map>
#include <string>

// Copy of the characters from first to last (both included, stopping early at a zero byte)
// without leading and trailing white space, upper-cased (ASCII) when asked. A null pointer or
// last before first gives the empty string.
std::string TrimRange(const char* first, const char* last, bool upperCase);

// The stored form of a name: trimmed and upper-cased. Null or empty gives the empty string.
std::string NormalizeName(const char* name);

class CNameValueList {
  public:
    using Entries = std::map<std::string, std::string>;  // byte-wise order of the names

    // Every operation that returns a text returns the empty string on success.
    std::string Add(const char* name, const char* value);
    // The stored value, or null. Valid until the list changes.
    const char* Find(const char* name) const;
    // One "NAME=VALUE\n" line per entry, in list order.
    std::string ToString() const;

    // A text holding a line feed is read one NAME=VALUE pair per line (lines without "=" and
    // lines starting with "#" or "!" are skipped; a last line without a line feed is ignored);
    // any other text is read by ParseLine. The list is cleared first, except for a null or empty
    // text, which is refused and leaves it as it is.
    std::string ParseText(const char* text);
    // Blank-separated NAME=VALUE pairs on one line; a value may be double-quoted.
    std::string ParseLine(const char* text);

    void Clear() { m_entries.clear(); }
    const Entries& GetEntries() const { return m_entries; }

  private:
    std::string ParseLines(const char* text);

    Entries m_entries;
};
