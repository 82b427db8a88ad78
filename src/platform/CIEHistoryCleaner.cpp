/*
 * ClearHistory does nothing and always returns false.
 */
#include "platform/CIEHistoryCleaner.h"

bool CIEHistoryCleaner::ClearHistory() { return false; }
