// scoped_tz.h: a time zone for one test's life, the process's own put back
// after it, so that a test wanting a zone leaves none behind for the tests
// run after it in the same process (the whole-program runs inherit it).
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

class ScopedTz {
public:
    explicit ScopedTz(const char* zone)
    {
        const char* tz = std::getenv("TZ");
        had_ = tz != nullptr;
        if (had_)
            saved_ = tz;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTz()
    {
        if (had_)
            setenv("TZ", saved_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTz(const ScopedTz&) = delete;
    ScopedTz& operator=(const ScopedTz&) = delete;

private:
    bool had_ = false;
    std::string saved_;
};
