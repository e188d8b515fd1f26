#pragma once
// Haptic feedback requests. Desktops have no haptic actuator, so a request does nothing; call sites
// still ask for the feedback they want, and tests can listen to what was asked for.
#include <functional>
#include <utility>

namespace kav::app {

class Haptics {
public:
    enum class Kind { SelectionClick, LightImpact, MediumImpact, HeavyImpact };

    Haptics() = delete;

    static void selectionClick() { request(Kind::SelectionClick); }
    static void lightImpact() { request(Kind::LightImpact); }
    static void mediumImpact() { request(Kind::MediumImpact); }
    static void heavyImpact() { request(Kind::HeavyImpact); }

    // Hears every request (tests); an empty function removes the listener.
    static void setListener(std::function<void(Kind)> listener) { s_listener = std::move(listener); }

private:
    static void request(Kind kind)
    {
        if (s_listener)
            s_listener(kind);
    }

    static inline std::function<void(Kind)> s_listener;
};

} // namespace kav::app
