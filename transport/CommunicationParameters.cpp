/*
 * Stores a connection text with its parsed values and looks them up by name, falling back to the
 * caller's default.
 */
#include "transport/CommunicationParameters.h"

#include "support/NumberText.h"

std::string CCommunicationParameters::Parse(const char* text) {
    m_sSourceText = text != nullptr ? text : "";
    return m_values.ParseText(m_sSourceText.c_str());
}

std::string CCommunicationParameters::GetPort() const {
    return GetString("PORT", "");
}

std::string CCommunicationParameters::GetString(const char* name, const char* defaultValue) const {
    const char* value = m_values.Find(name);
    if (value != nullptr) {
        return value;
    }
    // A null default becomes "", since a std::string cannot be built from null.
    return defaultValue != nullptr ? defaultValue : "";
}

// A malformed number gives the same default as a missing name, without an error.
int32_t CCommunicationParameters::GetInt(const char* name, int32_t defaultValue) const {
    const char* text = m_values.Find(name);
    int32_t value = 0;
    if (text == nullptr || !ParseNumber(text, &value)) {
        return defaultValue;
    }
    return value;
}
