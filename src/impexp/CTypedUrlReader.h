#pragma once
// The addresses typed into the other browser's address bar, as its registry
// key "Software\Microsoft\Internet Explorer\TypedURLs\" of the current user
// holds them. Nothing fills that key on this system, unless someone put the
// values there, so the list is empty then.

#include <QStringList>

class IImportSink;

namespace platform {
class PlatformRegistry;
}

class CTypedUrlReader {
public:
    static const char* const kKey;
    // The non-empty values in the order of their names.
    static QStringList Addresses(platform::PlatformRegistry* registry = nullptr);
    // Reports each address as a bookmark named by itself.
    static void Read(IImportSink& sink, platform::PlatformRegistry* registry = nullptr);
};
