// "--lang=NAME" on a test's command line (the runs under other desktop languages): LANG becomes
// NAME and nothing overrides it, so that the locale taken from the environment afterwards (by
// setlocale(LC_ALL, "") or a QApplication) is that language's, as on the user's desktop.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <string_view>

inline void TakeLanguageArgument(int& argc, char** argv) {
    constexpr std::string_view kFlag = "--lang=";
    for (int i = 1; i < argc; ++i) {
        if (!std::string_view(argv[i]).starts_with(kFlag)) continue;
        setenv("LANG", argv[i] + kFlag.size(), 1);
        for (const char* name : {"LC_ALL", "LC_NUMERIC", "LC_TIME"}) unsetenv(name);
        std::copy(argv + i + 1, argv + argc + 1, argv + i);  // argv[argc] is the null pointer
        --argc;
        return;
    }
}
