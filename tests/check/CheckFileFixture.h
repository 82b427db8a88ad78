#pragma once
// A new bookmark file with one folder for the tests whose checks write it from
// threads of their own, and a wait for those threads.

#include "support/BookmarkFileBuilder.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace tavlex_test {

// Polls done, with no event loop, until it holds; false after ms.
inline bool WaitFor(const std::function<bool()>& done, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

struct CheckFileFixture : ::testing::Test {
    void SetUp() override {
        path = MakeTempSubdir("check") + "/check.tx";
        file = std::make_unique<BookmarkFileBuilder>(path);
        ASSERT_TRUE(file->ok());
        folder = file->AddFolder(0, "Folder");
    }

    QString path;
    std::unique_ptr<BookmarkFileBuilder> file;
    long folder = 0;
};

} // namespace tavlex_test
