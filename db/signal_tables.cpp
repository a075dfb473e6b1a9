// signal_tables.cpp: the logged statement of a described signal table.
#include "db/signal_tables.h"

#include <cstring>

// Builds a logged statement in a fixed buffer. A piece that does not fit is dropped whole and
// clears whole, after which later pieces are refused too, so the text stays an unbroken beginning
// of the statement.
void SignalText::add(const char* s)
{
    const size_t n = strlen(s);
    if (!whole || used + n >= sizeof text) {
        whole = false;
        return;
    }
    memcpy(text + used, s, n + 1);
    used += n;
}

void SignalText::add_int(int64_t v)
{
    char digits[24];
    snprintf(digits, sizeof digits, "%" PRId64, v);
    add(digits);
}

void SignalText::add_quoted(const char* s)
{
    add("'");
    add(s);
    add("'");
}

void SignalText::add_real(double v, int decimals)
{
    char real[400];
    if (decimals < 0)
        add(db_real_text(real, sizeof real, v));
    else {
        snprintf(real, sizeof real, "%.*f", decimals, v);
        add(real);
    }
}

bool SignalText::finish(char* out, size_t size) const
{
    if (size == 0)
        return false;
    snprintf(out, size, "%s", text);
    // True needs both: no piece dropped, and room in out for the terminator.
    return whole && used < size;
}
