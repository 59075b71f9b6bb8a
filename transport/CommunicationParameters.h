// A connection parameter text and the NAME=VALUE list parsed from it.
#pragma once

#include "transport/NameValueList.h"

#include <cstdint>
#include <string>

class CCommunicationParameters {
  public:
    CCommunicationParameters() = default;
    CCommunicationParameters(const CCommunicationParameters&) = default;
    CCommunicationParameters& operator=(const CCommunicationParameters&) = default;
    virtual ~CCommunicationParameters() = default;

    // Keeps the text (null counts as empty) and parses it; the empty string on success.
    std::string Parse(const char* text);

    // The value of PORT, or the empty string.
    std::string GetPort() const;
    std::string GetString(const char* name, const char* defaultValue) const;
    // Decimal, "0x" hexadecimal or "0b" base-2; the default when absent or not a number.
    int32_t GetInt(const char* name, int32_t defaultValue) const;
    CNameValueList GetValues() const { return m_values; }
    const std::string& GetSourceText() const { return m_sSourceText; }

    void CopyFrom(const CCommunicationParameters& other) { *this = other; }

  private:
    std::string m_sSourceText;
    CNameValueList m_values;
};
