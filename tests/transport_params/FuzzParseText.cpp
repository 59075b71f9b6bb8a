// Parses arbitrary text in both forms and checks what every parse must leave behind.
#include "transport/NameValueList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// A name the multi-line form can carry: it would otherwise read as a comment line.
bool SurvivesLineForm(const std::string& name) {
    return name[0] != '#' && name[0] != '!';
}

}  // namespace

// The first byte picks the form: odd appends a line feed, which selects the multi-line form
// unless the text already has one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 1) != 0) {
        text += '\n';
    }

    CNameValueList list;
    list.ParseText(text.c_str());

    bool reparsable = true;
    for (const auto& [name, value] : list.GetEntries()) {
        Check(!name.empty() && name == NormalizeName(name.c_str()));
        Check(name.find('\n') == std::string::npos && value.find('\n') == std::string::npos);
        Check(name.find('=') == std::string::npos);
        const char* found = list.Find(name.c_str());
        Check(found != nullptr && value == found);
        reparsable = reparsable && SurvivesLineForm(name);
    }

    // Listing and reading back in the multi-line form gives the same list.
    if (reparsable && !list.GetEntries().empty()) {
        CNameValueList again;
        Check(again.ParseText(list.ToString().c_str()).empty());
        Check(again.GetEntries() == list.GetEntries());
    }
    return 0;
}
