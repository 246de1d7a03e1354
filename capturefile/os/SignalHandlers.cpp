/*
 * Installs both handlers before combining the results, so a failure of one never skips the other.
 */
#include "SignalHandlers.h"

#include "LeaseBreakNotice.h"
#include "MappingGuard.h"

namespace corvane {

bool installCaptureSignalHandlers()
{
    const bool guard = installMappingGuard();
    const bool leaseBreaks = installLeaseBreakHandler();
    return guard && leaseBreaks;
}

} // namespace corvane
