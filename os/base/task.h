#pragma once

// A piece of work handed to another thread, owning whatever it carries: move-only, so a
// lambda may capture a std::unique_ptr. It runs at most once; a task destroyed unrun (its
// window went before it came up in the queue) destroys what it owns with it.

#include <concepts>
#include <memory>
#include <type_traits>
#include <utility>

namespace os {

class Task {
public:
    Task() = default;
    template <class Work>
    requires(!std::same_as<std::remove_cvref_t<Work>, Task> && std::invocable<std::remove_cvref_t<Work>&>)
        Task(Work&& work) // NOLINT(google-explicit-constructor): lambdas convert as they do to std::function
        : m_work(std::make_unique<Holder<std::remove_cvref_t<Work>>>(std::forward<Work>(work)))
    {
    }
    Task(Task&&) noexcept = default;
    Task& operator=(Task&&) noexcept = default;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    explicit operator bool() const { return m_work != nullptr; }
    // Runs the work and lets go of it (and of what it owns); nothing for an empty task.
    void Run()
    {
        if (std::unique_ptr<Work> work = std::move(m_work))
            work->Run();
    }

private:
    struct Work {
        virtual ~Work() = default;
        virtual void Run() = 0;
    };
    template <class Callable> struct Holder final : Work {
        template <class Given>
        explicit Holder(Given&& given)
            : callable(std::forward<Given>(given))
        {
        }
        void Run() override { callable(); }
        Callable callable;
    };

    std::unique_ptr<Work> m_work;
};

} // namespace os
