#pragma once

#include <cstddef>
#include <exception>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

// Runs task(k) for k in [0, count): task 0 on this thread, the others on threads
// of their own, and waits for them all. A task whose thread cannot be started
// runs on this thread after task 0. What a task throws is thrown here once every
// task has ended (of several, the one with the lowest k).
template<class Task>
void runOnThreads(std::size_t count, const Task &task)
{
    std::vector<std::exception_ptr> failures(count);
    const auto run = [&task, &failures](std::size_t k) {
        try {
            task(k);
        } catch (...) {
            failures[k] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    std::size_t started = 0; // tasks 1 to started have a thread
    try {
        threads.reserve(count);
        for (std::size_t k = 1; k < count; ++k) {
            threads.emplace_back(run, k);
            started = k;
        }
    } catch (const std::system_error &) {
    } catch (const std::bad_alloc &) {
    }
    if (count > 0)
        run(0);
    for (std::size_t k = started + 1; k < count; ++k)
        run(k);
    for (std::thread &t : threads)
        t.join();
    for (const std::exception_ptr &failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}
