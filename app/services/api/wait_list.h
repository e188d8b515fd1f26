#pragma once
// A list of suspended coroutines woken together, in the order in which they started waiting.
// Single-threaded: wake() resumes each waiter on the caller's stack.
#include <QList>

#include <coroutine>

namespace kav::app {

template<typename Outcome> class WaitList {
public:
    class Awaiter {
    public:
        explicit Awaiter(WaitList &list) : m_list(list) {}
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            m_handle = handle;
            m_list.m_waiters.append(this);
        }
        Outcome await_resume() const { return m_outcome; }

    private:
        friend class WaitList;
        WaitList &m_list;
        std::coroutine_handle<> m_handle;
        Outcome m_outcome{};
    };

    Awaiter wait() { return Awaiter(*this); }
    bool isEmpty() const { return m_waiters.isEmpty(); }
    qsizetype size() const { return m_waiters.size(); }

    // Empties the list, then resumes every waiter with `outcome` in waiting order.
    void wake(const Outcome &outcome)
    {
        const QList<Awaiter *> waiters = std::exchange(m_waiters, {});
        for (Awaiter *waiter : waiters)
            waiter->m_outcome = outcome;
        for (Awaiter *waiter : waiters)
            waiter->m_handle.resume();
    }

private:
    QList<Awaiter *> m_waiters;
};

} // namespace kav::app
