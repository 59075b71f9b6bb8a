/*
 * Parses and keeps NAME=VALUE pairs. ParseText picks one of two grammars by whether the text holds
 * a line feed; both clear the list, cut out names and values with TrimRange and store them through
 * Add, which alone decides what is refused. Names are normalised on the way in and again in Find,
 * so lookups ignore case and surrounding white space. Parsing stops at the first error, and the
 * pairs added before it stay in the list.
 */
#include "transport/NameValueList.h"

#include <cstring>

namespace {

// C-locale classification, independent of the process locale.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char ToUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

const char kQuote = '"';

}  // namespace

std::string TrimRange(const char* first, const char* last, bool upperCase) {
    if (first == nullptr || last == nullptr || last < first) {
        return {};
    }
    const char* end = first;
    // Moves end to one past the last character. The scan runs forward so that a zero byte inside
    // the range cuts it short.
    while (end <= last && *end != '\0') {
        ++end;
    }
    while (first < end && IsSpace(*first)) {
        ++first;
    }
    while (end > first && IsSpace(end[-1])) {
        --end;
    }
    std::string result(first, end);
    if (upperCase) {
        for (char& c : result) {
            c = ToUpper(c);
        }
    }
    return result;
}

std::string NormalizeName(const char* name) {
    // The empty name is handled apart because TrimRange takes an inclusive last character, which
    // an empty string does not have.
    if (name == nullptr || *name == '\0') {
        return {};
    }
    return TrimRange(name, name + std::strlen(name) - 1, true);
}

std::string CNameValueList::Add(const char* name, const char* value) {
    if (name == nullptr) {
        return "NULL name supplied!";
    }
    if (value == nullptr) {
        return "NULL value supplied!";
    }
    std::string normalized = NormalizeName(name);
    if (normalized.empty()) {
        return "Empty name supplied!";
    }
    // Compared in stored form, so " port" clashes with "PORT". The first value stays, and the
    // message shows the name as the caller wrote it.
    if (m_entries.count(normalized) != 0) {
        return std::string("Duplicate name: ") + name;
    }
    m_entries.emplace(std::move(normalized), value);
    return {};
}

const char* CNameValueList::Find(const char* name) const {
    std::string normalized = NormalizeName(name);
    if (normalized.empty()) {
        return nullptr;
    }
    auto found = m_entries.find(normalized);
    return found == m_entries.end() ? nullptr : found->second.c_str();
}

std::string CNameValueList::ToString() const {
    std::string text;
    for (const auto& [name, value] : m_entries) {
        text += name;
        text += '=';
        text += value;
        text += '\n';
    }
    return text;
}

std::string CNameValueList::ParseText(const char* text) {
    if (text == nullptr) {
        return "NULL string!";
    }
    if (*text == '\0') {
        return "Empty string!";
    }
    return std::strchr(text, '\n') != nullptr ? ParseLines(text) : ParseLine(text);
}

// One pair per line. A carriage return before the line feed is white space at the end of the
// value and is trimmed away with it, so texts with Windows line ends read the same.
std::string CNameValueList::ParseLines(const char* text) {
    Clear();
    const char* cursor = text;
    for (;;) {
        const char* equals = std::strchr(cursor, '=');
        if (equals == nullptr) {
            return {};
        }
        // Start of the line that holds this "="; lines in between have none and are skipped.
        for (const char* p = cursor; p < equals; ++p) {
            if (*p == '\n') {
                cursor = p + 1;
            }
        }
        // Cannot run past the "=" found above, since that is neither a blank nor a tab.
        while (IsBlankOrTab(*cursor)) {
            ++cursor;
        }
        // The "=" found may belong to a comment such as "# a=b", so the search starts again on the
        // next line. A comment that ends the text ends the parse without an error.
        if (*cursor == '#' || *cursor == '!') {
            const char* commentEnd = std::strchr(cursor, '\n');
            if (commentEnd == nullptr) {
                return {};
            }
            cursor = commentEnd + 1;
            continue;
        }
        const char* lineEnd = std::strchr(equals, '\n');
        if (lineEnd == nullptr) {
            return {};  // a last line without a line feed does not count
        }
        std::string name = TrimRange(cursor, equals - 1, true);
        // For "A=" directly followed by the line feed, last comes before first and the value is
        // empty, which Add accepts. An empty name, as in "=x", is refused by Add.
        std::string value = TrimRange(equals + 1, lineEnd - 1, false);
        std::string error = Add(name.c_str(), value.c_str());
        if (!error.empty()) {
            return error;
        }
        cursor = lineEnd + 1;
    }
}

// Works from one "=" to the next: the name is read backwards from it, the value forwards. Blanks
// around the "=" are therefore allowed, and "PORT = COM3" gives PORT and COM3. Each round
// continues where the last value ended, so an "=" inside a value, as in "A=b=c", does not start a
// new pair.
std::string CNameValueList::ParseLine(const char* text) {
    Clear();
    if (text == nullptr) {
        return {};
    }
    const char* cursor = text;
    std::string error;
    const char* equals = nullptr;
    while (error.empty() && (equals = std::strchr(cursor, '=')) != nullptr) {
        // The name is the last blank-free word before "=", never reaching back before the cursor.
        std::string name;
        for (const char* p = equals; p > cursor;) {
            --p;
            if (!IsSpace(*p)) {
                name.insert(name.begin(), *p);
            } else if (!name.empty()) {
                break;
            }
        }
        if (name.empty()) {
            return std::string("NAME COULD NOT BE DETERMINED IN ") + cursor;
        }

        std::string value;
        bool quoted = false;
        const char* p = equals + 1;
        for (; *p != '\0'; ++p) {
            // Blanks before the value are skipped; after its first character a blank ends it,
            // unless a quote is open.
            if (IsSpace(*p) && !quoted) {
                if (!value.empty()) {
                    break;
                }
            } else if (*p == kQuote) {
                // A second quote closes the value. An opening quote must come before any character
                // of the value, so A=b"c is an error.
                if (quoted) {
                    break;
                }
                if (!value.empty()) {
                    error = std::string("Double-quote in the middle of a value in ") + cursor;
                    break;
                }
                quoted = true;
            } else {
                value += *p;
            }
        }
        cursor = p;

        // Add is called only for a value with at least one character, which also keeps the size()
        // - 1 below from wrapping around.
        if (error.empty() && !value.empty()) {
            std::string storedName = TrimRange(name.data(), name.data() + name.size() - 1, true);
            std::string storedValue =
                TrimRange(value.data(), value.data() + value.size() - 1, false);
            error = Add(storedName.c_str(), storedValue.c_str());
        }
    }
    return error;
}
