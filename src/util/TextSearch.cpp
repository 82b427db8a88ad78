/*
 * Each start position whose character equals the pattern's first, ignoring case, is tried by
 * walking the rest of the pattern, and blanks in the text that the pattern lacks stretch the
 * match.
 */
#include "util/TextSearch.h"

int FindTextNoCase(const QString& text, int start, const QString& pattern, int& endOut) {
    endOut = 0;
    const int n = int(text.size());
    const int m = int(pattern.size());
    if (m == 0 || start < 0 || n - start < m)
        return -1;
    const int limit = n - m + 2;   // the walk never runs past the text's end
    const QChar first = pattern.at(0).toUpper();
    for (int p = start; p <= n - m; ++p) {
        if (text.at(p).toUpper() != first)
            continue;
        int skipped = 0;
        int j = 1;
        bool matched = true;
        while (j < m) {
            if (p + skipped >= limit) { matched = false; break; }
            const int ti = p + j + skipped;
            if (ti >= n) { matched = false; break; }
            const QChar tc = text.at(ti);
            const QChar pc = pattern.at(j);
            // A blank in the pattern still needs a blank in the text.
            if (tc == QLatin1Char(' ') && pc != QLatin1Char(' ')) {
                ++skipped;
                continue;
            }
            if (tc.toUpper() == pc.toUpper()) {
                ++j;
                continue;
            }
            matched = false;
            break;
        }
        if (matched) {
            // For the text "ab c" and the pattern "abc" the blank is skipped once, so the match is
            // at 0 and endOut is 0+3+1 = 4.
            endOut = p + m + skipped;
            return p;
        }
    }
    return -1;
}
