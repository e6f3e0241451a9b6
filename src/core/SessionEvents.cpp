/*
 * Holds the shared signal emitter, created at the first instance() call.
 */
#include "core/SessionEvents.h"

SessionEvents &SessionEvents::instance()
{
    static SessionEvents events;
    return events;
}
