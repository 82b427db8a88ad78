/*
 * Reads the value names of the current user's key through CRegistryHelper, reads each one as a
 * string and keeps the non-empty ones in order. Read reports each address as a bookmark with the
 * address as its name, asking KeepGoing before each one.
 */
#include "impexp/CTypedUrlReader.h"

#include "impexp/IImportSink.h"
#include "platform/CRegistryHelper.h"

const char* const CTypedUrlReader::kKey = "Software\\Microsoft\\Internet Explorer\\TypedURLs\\";

QStringList CTypedUrlReader::Addresses(platform::PlatformRegistry* registry) {
    platform::CRegistryHelper reg(platform::HKEY_CURRENT_USER, registry);
    const QString key = QString::fromLatin1(kKey);
    QStringList names;
    reg.EnumValues(key, nullptr, &names);
    QStringList out;
    for (const QString& name : names) {
        QString value;
        reg.ReadString(key, name, value);
        // A value that is empty or could not be read is skipped.
        if (!value.isEmpty()) out << value;
    }
    return out;
}

void CTypedUrlReader::Read(IImportSink& sink, platform::PlatformRegistry* registry) {
    for (const QString& address : Addresses(registry)) {
        if (!sink.KeepGoing()) return;
        sink.AddBookmark(address, address, QString());
    }
}
