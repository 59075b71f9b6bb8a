// Sets an environment variable of this process for a scope and puts back what was there before,
// so that the programs a test starts (and the code it calls) see the value.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

class CScopedEnvironment {
  public:
    CScopedEnvironment(std::string nameIn, const std::string& value) : name(std::move(nameIn)) {
        if (const char* previous = getenv(name.c_str()); previous != nullptr) {
            saved = previous;
        }
        setenv(name.c_str(), value.c_str(), 1);
    }
    CScopedEnvironment(const CScopedEnvironment&) = delete;
    CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;
    ~CScopedEnvironment() {
        if (saved) {
            setenv(name.c_str(), saved->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }

  private:
    std::string name;
    std::optional<std::string> saved;
};
