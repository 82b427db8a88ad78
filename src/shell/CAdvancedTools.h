#pragma once
// The Tool > Advance commands: clearing the web browser's favorites folder
// and history, the program's recent-file list and the program's settings.

class CAdvancedTools {
public:
    virtual ~CAdvancedTools();

    void ClearIEFavorites();
    void ClearIEHistory();
    void ClearRecentFiles();
    void ClearRegistryInfo();
};
