#pragma once
// Lets one executable hold many Qt Test classes: each .cpp registers its class with
// TARVEL_TEST(Class), and the shared main runs them all.
#include <QObject>
#include <functional>
#include <vector>

namespace testkit {
struct Registration {
    const char *name;
    std::function<QObject *()> make;
};
std::vector<Registration> &registry();
struct Registrar {
    Registrar(const char *name, std::function<QObject *()> make) { registry().push_back({name, std::move(make)}); }
};
} // namespace testkit

#define TARVEL_TEST(Class) \
    static testkit::Registrar registrar_##Class(#Class, [] { return static_cast<QObject *>(new Class); });
