#pragma once
// Hands the pages of freed heap memory back to the system once the program is quiet. The allocator
// keeps freed blocks for reuse and gives back by itself only the top of the heap, so after a closed
// screen's widgets and pictures are freed, the pages they held further down stay resident: several
// megabytes once a few screens were open. Where the allocator offers no way to give them back, this
// does nothing.
#include <QObject>

#include <chrono>

namespace kav::app {

class ClockTimer;

class FreedMemory : public QObject {
    Q_OBJECT
public:
    // How long after the last ask the pages go back: a screen closing is freed over several turns of
    // the event loop (its slide-out, then its deletion), and screens are often closed in a row.
    static constexpr std::chrono::milliseconds kQuiet{2000};

    explicit FreedMemory(QObject *parent = nullptr);

    // Gives back now whatever whole pages of freed memory there are; false where nothing could be.
    static bool releaseNow();
    // Gives them back kQuiet after the last of these calls.
    void releaseSoon();
    // How many times releaseSoon() led to a release.
    int releases() const { return m_releases; }

private:
    ClockTimer *m_timer;
    int m_releases = 0;
};

} // namespace kav::app
