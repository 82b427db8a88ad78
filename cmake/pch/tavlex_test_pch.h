// Precompiled once for every test program: the program's set and the test
// frameworks.
#include "tavlex_pch.h"
#include <gtest/gtest.h>
#include <QTest>
