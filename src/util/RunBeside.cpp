/*
 * Waits on a std::async future in turnMs slices and calls eachTurn after each wait that ends
 * unready; get() then rethrows what work threw.
 */
#include "util/RunBeside.h"

#include <chrono>
#include <future>

void RunBeside(const std::function<void()>& work, const std::function<void()>& eachTurn, int turnMs) {
    std::future<void> done = std::async(std::launch::async, work);
    while (done.wait_for(std::chrono::milliseconds(turnMs)) != std::future_status::ready)
        if (eachTurn) eachTurn();
    done.get();
}
