/*
 * Holds the one shared lifecycle object, created on first use.
 */
#include "core/AppLifecycle.h"

AppLifecycle &AppLifecycle::instance()
{
    static AppLifecycle lifecycle;
    return lifecycle;
}
