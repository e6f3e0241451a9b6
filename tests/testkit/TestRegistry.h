#pragma once
// Lets one executable hold many Qt Test classes: each .cpp registers its class with
// TARVEL_TEST(Class), and the shared main runs them all, or those of one folder of tests/.
#include <QObject>
#include <functional>
#include <vector>

namespace testkit {
struct Registration {
    const char *name = nullptr;
    const char *file = nullptr;  // the registering source, whose folder is the class's area
    std::function<QObject *()> make;
};
std::vector<Registration> &registry();
struct Registrar {
    Registrar(const char *name, const char *file, std::function<QObject *()> make)
    {
        registry().push_back({name, file, std::move(make)});
    }
};
} // namespace testkit

#define TARVEL_TEST(Class) \
    static testkit::Registrar registrar_##Class(#Class, __FILE__, [] { return static_cast<QObject *>(new Class); });
