#pragma once
// Case-insensitive search that tolerates extra blanks in the searched text.

#include <QString>

// Finds pattern in text from start, ignoring case; a blank in the text where
// the pattern has none is skipped. Returns the index of the match or -1;
// endOut becomes the index just after the matched text (0 when not found).
int FindTextNoCase(const QString& text, int start, const QString& pattern, int& endOut);
