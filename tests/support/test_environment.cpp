// The test programs' environment from one variable: GAME_TEST_ENVIRONMENT holds
// NAME=VALUE settings separated by blanks, set before any test runs. CTest's
// discovered GoogleTest cases take their ENVIRONMENT property through a list that
// keeps only its first entry, so tests/CMakeLists.txt hands them this one variable
// instead. Depends on the C library. Limits: values hold no blanks.
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

__attribute__((constructor)) void setTestEnvironment() {
    const char* settings = getenv("GAME_TEST_ENVIRONMENT");
    if (!settings) return;
    const std::string all = settings;
    size_t at = 0;
    while (at < all.size()) {
        const size_t end = all.find(' ', at);
        const std::string setting = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const size_t equals = setting.find('=');
        if (equals != std::string::npos && equals > 0)
            setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
        if (end == std::string::npos) break;
        at = end + 1;
    }
}

}  // namespace
