#pragma once
// Texts a window shows cut off: labels and buttons narrower than their text.

#include <QStringList>

class QWidget;

namespace tavlex_test {

// "object text (needs N, has M)" for every visible one-line label and every
// visible button of the window that is narrower than it needs to be, and
// every label whose text runs up to the field it names.
QStringList ClippedTexts(const QWidget* window);

} // namespace tavlex_test
