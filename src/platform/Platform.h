#pragma once
// Each platform service the desktop lacks or provides differently has a small interface, a
// desktop implementation, and (in tests) a fake installed in its place.
#include <memory>

template <typename Interface, typename Desktop>
class PlatformService {
public:
    static Interface &instance()
    {
        auto &s = slot();
        if (!s)
            s = std::make_unique<Desktop>();
        return *s;
    }
    static void install(std::unique_ptr<Interface> service) { slot() = std::move(service); }

private:
    static std::unique_ptr<Interface> &slot()
    {
        static std::unique_ptr<Interface> service;
        return service;
    }
};
