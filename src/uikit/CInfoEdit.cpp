/*
 * Only forwards the parent to QPlainTextEdit.
 */
#include "uikit/CInfoEdit.h"

CInfoEdit::CInfoEdit(QWidget* parent) : QPlainTextEdit(parent) {}
