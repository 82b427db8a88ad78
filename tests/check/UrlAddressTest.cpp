#include "check/CUrlChecker.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

struct NormalizeCase {
    const char* in;
    bool ok;
    const char* out;
};

TEST(UrlAddress, NormalizeAddressTable) {
    const NormalizeCase cases[] = {
        {"www.pages.test", true, "http://www.pages.test"},
        {"   www.pages.test/a b ", true, "http://www.pages.test/a b "},
        {"//www.pages.test/x", true, "http://www.pages.test/x"},
        {"///www.pages.test/x", true, "http:///www.pages.test/x"},
        {"/pages.test", true, "http://pages.test"},
        {"HTTP://Pages.Test/X", true, "HTTP://Pages.Test/X"},
        {"https://pages.test/", true, "https://pages.test/"},
        {"HtTpS://pages.test", true, "HtTpS://pages.test"},
        {"localhost:8080/x", true, "http://localhost:8080/x"},
        {"pages.test:81", true, "http://pages.test:81"},
        {"", false, ""},
        {" \t ", false, ""},
        {"ftp://pages.test/file", false, "ftp://pages.test/file"},
        {"file:///etc/passwd", false, "file:///etc/passwd"},
        {"mailto:someone@pages.test", false, "mailto:someone@pages.test"},
        {"javascript:alert(1)", false, "javascript:alert(1)"},
    };
    for (const auto& c : cases) {
        QString a = QString::fromUtf8(c.in);
        EXPECT_EQ(CUrlChecker::NormalizeAddress(a), c.ok) << c.in;
        EXPECT_EQ(a, QString::fromUtf8(c.out)) << c.in;
    }
}

struct SplitCase {
    const char* in;
    bool ok;
    const char* scheme;
    const char* server;
    int port;
    const char* object;
    const char* user = "";
    const char* password = "";
};

TEST(UrlAddress, SplitterTable) {
    const SplitCase cases[] = {
        {"http://pages.test", true, "http", "pages.test", 80, "/"},
        {"http://pages.test:8080/a/b?q=1#top", true, "http", "pages.test", 8080, "/a/b?q=1"},
        {"https://pages.test/x", true, "https", "pages.test", 443, "/x"},
        {"HTTP://user:pw@pages.test/x", true, "http", "pages.test", 80, "/x", "user", "pw"},
        // The host follows the last '@': one in the password stays the password's.
        {"http://user:p@ss@pages.test:81/x", true, "http", "pages.test", 81, "/x", "user", "p@ss"},
        {"http://a%40b:c%3Ad@pages.test/", true, "http", "pages.test", 80, "/", "a@b", "c:d"},
        {"http://[::1]:81/v6", true, "http", "[::1]", 81, "/v6"},
        {"http://pages.test?x", true, "http", "pages.test", 80, "/?x"},
        {"http://pages.test\\dir\\f.htm", true, "http", "pages.test", 80, "/dir/f.htm"},
        {"http:///nohost", false, "", "", 0, ""},
        {"http://pages.test:99999/", false, "", "", 0, ""},
        {"http://pages.test:abc/", false, "", "", 0, ""},
        {"ftp://pages.test/", false, "", "", 0, ""},
        {"pages.test/x", false, "", "", 0, ""},
    };
    for (const auto& c : cases) {
        CUrlChecker::AddressParts p;
        ASSERT_EQ(CUrlChecker::SplitAddress(QString::fromUtf8(c.in), p), c.ok) << c.in;
        if (!c.ok)
            continue;
        EXPECT_EQ(p.scheme, QString::fromUtf8(c.scheme)) << c.in;
        EXPECT_EQ(p.server, QString::fromUtf8(c.server)) << c.in;
        EXPECT_EQ(p.port, c.port) << c.in;
        EXPECT_EQ(p.object, QString::fromUtf8(c.object)) << c.in;
        EXPECT_EQ(p.user, QString::fromUtf8(c.user)) << c.in;
        EXPECT_EQ(p.password, QString::fromUtf8(c.password)) << c.in;
    }
}

TEST(UrlAddress, ReasonTexts) {
    const std::pair<int, const char*> cases[] = {
        {404, "object not found"},
        {407, "proxy authentication required"},
        {206, "partial GET furfilled"},
        {601, "URL format is not valid"},
        {604, "Connect to http server error"},
        {0, ""},
        {200, ""},
        {600, ""},
        {306, ""},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(CUrlChecker::ReasonText(code), QString::fromUtf8(text)) << code;
}

TEST(UrlAddress, CopyPathTable) {
    const QDateTime when(QDate(2003, 3, 28), QTime(14, 5, 9));
    const struct {
        const char* folder;
        const char* server;
        const char* path;
    } cases[] = {
        {"/data/pages", "pages", "/data/pages/pages2003_03_28_14_05_09.htm"},
        {"/data/pages/", "pages", "/data/pages/pages2003_03_28_14_05_09.htm"},
        {"/data/pages\\", "pages", "/data/pages/pages2003_03_28_14_05_09.htm"},
        {"", "pages", ""},
        {"   ", "pages", ""},
        {"/data/pages", "../../etc/x", "/data/pages/.._.._etc_x2003_03_28_14_05_09.htm"},
        {"/data/pages", "[::1]", "/data/pages/[__1]2003_03_28_14_05_09.htm"},
        {"/data/pages", "a*b?c|d\"e<f>g\th", "/data/pages/a_b_c_d_e_f_g_h2003_03_28_14_05_09.htm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CUrlChecker::MakeCopyPath(QString::fromUtf8(c.folder), QString::fromUtf8(c.server), when),
                  QString::fromUtf8(c.path))
            << c.folder << " " << c.server;
    EXPECT_EQ(CUrlChecker::SafeFileName(QStringLiteral("..")), QStringLiteral("__"));
    EXPECT_EQ(CUrlChecker::SafeFileName(QStringLiteral(".")), QStringLiteral("_"));
}

} // namespace
