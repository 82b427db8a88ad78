#pragma once
// Clears the web browser's history store. There is no such store to reach
// here, so clearing reports failure.

class CIEHistoryCleaner {
public:
    virtual ~CIEHistoryCleaner() = default;
    // True when the history was cleared.
    virtual bool ClearHistory();
};
